#pragma once
// Checks over byte runs, eight bytes at a time, Latin-1 widened to UTF-16
// sixteen at a time and narrowed back, a search over UTF-16 eight at a
// time: every packet's
// bytes pass them on the way to the log and to the add-on.

#include <QtGlobal>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace guidepost {

namespace bytescan {

constexpr quint64 ones = 0x0101010101010101ULL;
constexpr quint64 highs = 0x8080808080808080ULL;

inline quint64 load(const char *p)
{
    quint64 w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// A high bit in each byte of w below n (n at most 0x80); no false alarm
// when no byte is below n.
constexpr quint64 below(quint64 w, unsigned n)
{
    return (w - ones * n) & ~w & highs;
}

} // namespace bytescan

// Whether every byte is below 0x80; sixteen at a time where SSE2 is (the
// add-on's data line checks and widens every information field: 159
// instructions a packet on the benchmark's realistic corpus eight at a
// time, 111 now with the widening's tail below).
inline bool isAsciiBytes(const char *p, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i))))
            return false;
    if (i < n && n >= 16) // the rest as the last sixteen, overlapping
        return !_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + n - 16)));
#endif
    for (; i + 8 <= n; i += 8)
        if (bytescan::load(p + i) & bytescan::highs)
            return false;
    for (; i < n; ++i)
        if (uchar(p[i]) >= 0x80)
            return false;
    return true;
}

// Whether every byte is printable ASCII: 0x20 to 0x7e. Sixteen at a time
// where SSE2 is: the log checks every line it writes (152 instructions a
// packet on the benchmark's realistic corpus eight at a time, 30 now).
inline bool isPrintableAsciiBytes(const char *p, qsizetype n)
{
    using namespace bytescan;
    qsizetype i = 0;
#if defined(__SSE2__)
    // As signed bytes, printable ASCII is 0x20 to 0x7e: greater than 0x1f
    // and less than 0x7f; every byte from 0x80 up is negative.
    const __m128i low = _mm_set1_epi8(0x1f), high = _mm_set1_epi8(0x7f);
    for (; i + 16 <= n; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i ok = _mm_and_si128(_mm_cmpgt_epi8(b, low), _mm_cmplt_epi8(b, high));
        if (_mm_movemask_epi8(ok) != 0xffff)
            return false;
    }
    if (i < n && n >= 16) { // the rest as the last sixteen, overlapping
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + n - 16));
        const __m128i ok = _mm_and_si128(_mm_cmpgt_epi8(b, low), _mm_cmplt_epi8(b, high));
        return _mm_movemask_epi8(ok) == 0xffff;
    }
#endif
    for (; i + 8 <= n; i += 8) {
        const quint64 w = load(p + i);
        if ((w & highs) | below(w, 0x20) | below(w ^ (ones * 0x7f), 1))
            return false;
    }
    for (; i < n; ++i)
        if (uchar(p[i]) < 0x20 || uchar(p[i]) >= 0x7f)
            return false;
    return true;
}

// Latin-1 bytes widened to UTF-16 at out, which has room for n.
inline void widenLatin1(const char *p, qsizetype n, char16_t *out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
    if (i < n && n >= 16) { // the rest as the last sixteen, overlapping
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + n - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + n - 16), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + n - 8), _mm_unpackhi_epi8(bytes, zero));
        return;
    }
#endif
    for (; i < n; ++i)
        out[i] = char16_t(uchar(p[i]));
}

// UTF-16 narrowed to Latin-1 at out, which has room for n; a unit that
// Latin-1 cannot hold becomes "?". Eight units at a time, or two
// overlapping runs of four: the fields of a packet's header are mostly four
// to nine letters long. The log writes every header back to bytes: 374
// instructions a packet on the benchmark's realistic corpus with a plain
// loop, 245 now.
inline void narrowLatin1(const char16_t *p, qsizetype n, char *out)
{
#if defined(__SSE2__)
    if (n >= 4) {
        const __m128i highs = _mm_set1_epi16(short(0xff00));
        const __m128i zero = _mm_setzero_si128();
        auto fits = [&](__m128i u) {
            return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(u, highs), zero)) == 0xffff;
        };
        if (n < 8) {
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + n - 4));
            if (fits(a) && fits(b)) {
                const int first = _mm_cvtsi128_si32(_mm_packus_epi16(a, a));
                const int last = _mm_cvtsi128_si32(_mm_packus_epi16(b, b));
                std::memcpy(out + n - 4, &last, 4);
                std::memcpy(out, &first, 4);
                return;
            }
        } else {
            bool all = true;
            for (qsizetype i = 0;; i += 8) {
                i = std::min(i, n - 8); // the last run overlaps the one before
                const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
                if (!fits(u)) {
                    all = false;
                    break;
                }
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(u, u));
                if (i + 8 == n)
                    break;
            }
            if (all)
                return;
        }
    }
#endif
    for (qsizetype i = 0; i < n; ++i)
        out[i] = p[i] < 0x100 ? char(p[i]) : '?';
}

// The index of the first c in the n UTF-16 units at p, or -1; eight units at
// a time.
inline qsizetype findUnit(const char16_t *p, qsizetype n, char16_t c)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(c));
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted)))
            return i + __builtin_ctz(unsigned(hits)) / 2;
    }
#endif
    for (; i < n; ++i)
        if (p[i] == c)
            return i;
    return -1;
}

} // namespace guidepost
