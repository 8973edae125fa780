#include "station/codec/packet.h"

#include "base/bytescan.h"
#include "base/encoding.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>

namespace guidepost {

namespace {

// Latin-1 text as QString::trimmed sees it: its white space is \t to \r,
// the space, NEL and the no-break space.
bool isLatin1Space(char c)
{
    const uchar u = uchar(c);
    return (u >= 0x09 && u <= 0x0d) || u == 0x20 || u == 0x85 || u == 0xa0;
}

QByteArrayView trimmedLatin1(QByteArrayView v)
{
    while (!v.isEmpty() && isLatin1Space(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isLatin1Space(v.back()))
        v.chop(1);
    return v;
}

// A header field of up to 16 bytes as two words, zero beyond its size:
// read eight bytes at a time where the line goes on far enough, so that it
// is hashed and compared in a few steps instead of byte by byte.
struct FieldKey
{
    static constexpr qsizetype longest = 16;
    quint64 lo = 0, hi = 0;
    qsizetype size = -1;

    bool operator==(const FieldKey &) const = default;
};

quint64 lowBytes(quint64 w, qsizetype n)
{
    return n >= 8 ? w : w & ((quint64(1) << (8 * n)) - 1);
}

// v (at most 16 bytes) lies in a line that goes on to end.
FieldKey fieldKey(QByteArrayView v, const char *end)
{
    FieldKey k;
    k.size = v.size();
    const char *p = v.data();
    if (end - p >= 16) {
        k.lo = lowBytes(bytescan::load(p), v.size());
        k.hi = v.size() > 8 ? lowBytes(bytescan::load(p + 8), v.size() - 8) : 0;
    } else {
        for (qsizetype i = v.size() - 1; i >= 0; --i)
            (i < 8 ? k.lo : k.hi) |= quint64(uchar(p[i])) << (8 * (i % 8));
    }
    return k;
}

// Whether a byte of w is c.
bool hasByte(quint64 w, char c)
{
    return bytescan::below(w ^ (bytescan::ones * uchar(c)), 1) != 0;
}

// The same few destinations and digipeaters come in nearly every packet:
// their texts are kept and shared instead of made anew each time. Sources
// are not kept: there are too many of them for a small table (5,000 in the
// benchmark's corpus), and each would push out a digipeater.
QString sharedLatin1(QByteArrayView v, const FieldKey &key)
{
    struct Slot
    {
        FieldKey key;
        QString text;
    };
    constexpr std::size_t slots = 1024;
    thread_local std::array<Slot, slots> recent;
    const quint64 h = (key.lo * 0x9e3779b97f4a7c15ULL) ^ (key.hi * 0xc2b2ae3d27d4eb4fULL);
    Slot &slot = recent[((h >> 32) ^ h ^ quint64(key.size)) % slots];
    if (!(slot.key == key)) {
        slot.key = key;
        slot.text = QString::fromLatin1(v);
    }
    return slot.text;
}

// One address of the header, in a line that goes on to end: trimmed, not
// empty, no space inside; shared with earlier packets when asked
// (destination and path).
bool headerField(QByteArrayView v, QString &out, const char *end, bool shared)
{
    if (v.isEmpty())
        return false;
    if (isLatin1Space(v.front()) || isLatin1Space(v.back())) {
        v = trimmedLatin1(v);
        if (v.isEmpty())
            return false;
    }
    if (shared && v.size() <= FieldKey::longest) {
        const FieldKey key = fieldKey(v, end);
        if (hasByte(key.lo, ' ') || hasByte(key.hi, ' '))
            return false;
        out = sharedLatin1(v, key);
        return true;
    }
    if (std::memchr(v.data(), ' ', size_t(v.size())))
        return false;
    out = QString::fromLatin1(v);
    return true;
}

// Appends text as Latin-1 ("?" for what Latin-1 cannot hold) at out.
char *putLatin1(char *out, const QString &text)
{
    narrowLatin1(reinterpret_cast<const char16_t *>(text.constData()), text.size(), out);
    return out + text.size();
}

} // namespace

QString tnc2Header(const Packet &p)
{
    qsizetype size = p.source.size() + 1 + p.destination.size();
    for (const QString &digi : p.path)
        size += 1 + digi.size();
    QString h;
    h.reserve(size);
    h += p.source;
    h += u'>';
    h += p.destination;
    for (const QString &digi : p.path) {
        h += u',';
        h += digi;
    }
    return h;
}

qsizetype tnc2Size(const Packet &p)
{
    qsizetype size = p.source.size() + 1 + p.destination.size() + 1 + p.info.size();
    for (const QString &digi : p.path)
        size += 1 + digi.size();
    return size;
}

char *writeTnc2(const Packet &p, char *out)
{
    out = putLatin1(out, p.source);
    *out++ = '>';
    out = putLatin1(out, p.destination);
    for (const QString &digi : p.path) {
        *out++ = ',';
        out = putLatin1(out, digi);
    }
    *out++ = ':';
    return std::copy(p.info.cbegin(), p.info.cend(), out);
}

QByteArray toTnc2(const Packet &p)
{
    QByteArray line(tnc2Size(p), Qt::Uninitialized);
    writeTnc2(p, line.data());
    return line;
}

namespace {

// The line without its trailing CR/LF.
QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// A route (destination and path) as read from its bytes.
struct RouteSlot
{
    static constexpr qsizetype longest = 64;
    std::array<char, longest> bytes{};
    qsizetype size = -1;
    QString destination;
    QStringList path;
};

RouteSlot &routeSlot(QByteArrayView route, const char *end)
{
    constexpr std::size_t slots = 256;
    thread_local std::array<RouteSlot, slots> recent;
    // Eight bytes at a time, as the fields.
    constexpr quint64 mix = 0x9e3779b97f4a7c15ULL;
    quint64 h = quint64(route.size());
    const char *p = route.data();
    qsizetype i = 0;
    for (; i + 8 <= route.size(); i += 8)
        h = (h ^ bytescan::load(p + i)) * mix;
    if (i < route.size()) {
        const QByteArrayView tail = route.sliced(i);
        h = (h ^ fieldKey(tail, end).lo) * mix;
    }
    return recent[((h >> 32) ^ h) % slots];
}

// Reads source, destination and path of line (without line end) into p;
// returns where the information field starts, or -1.
qsizetype readHeader(QByteArrayView line, Packet &p)
{
    const char *begin = line.data();
    const char *colon = static_cast<const char *>(std::memchr(begin, ':', size_t(line.size())));
    if (!colon)
        return -1;
    const char *gt = static_cast<const char *>(std::memchr(begin, '>', size_t(colon - begin)));
    if (!gt || gt == begin)
        return -1;
    const char *end = line.end();
    if (!headerField(QByteArrayView(begin, gt), p.source, end, false))
        return -1;
    // Destination and digipeaters, separated by commas; an empty one spoils
    // the line. A route read lately is taken as it was read, with its path
    // list shared.
    const QByteArrayView route(gt + 1, colon);
    RouteSlot *slot = nullptr;
    if (route.size() <= RouteSlot::longest) {
        slot = &routeSlot(route, end);
        if (slot->size == route.size()
            && std::memcmp(route.data(), slot->bytes.data(), size_t(route.size())) == 0) {
            p.destination = slot->destination;
            p.path = slot->path;
            return colon + 1 - begin;
        }
    }
    QVarLengthArray<QByteArrayView, 8> fields;
    for (const char *at = route.data();;) {
        const char *comma = static_cast<const char *>(std::memchr(at, ',', size_t(colon - at)));
        fields.append(QByteArrayView(at, comma ? comma : colon));
        if (!comma)
            break;
        at = comma + 1;
    }
    if (!headerField(fields.front(), p.destination, end, true))
        return -1;
    if (fields.size() > 1) {
        // The list the slot held goes to the new route when no packet holds
        // it any more: one allocation less a packet (about 250 instructions
        // a packet on the benchmark's realistic corpus).
        if (slot && slot->path.isDetached() && slot->path.capacity() >= fields.size() - 1) {
            p.path = std::move(slot->path);
            p.path.clear();
        }
        p.path.resize(fields.size() - 1);
        for (qsizetype i = 1; i < fields.size(); ++i)
            if (!headerField(fields[i], p.path[i - 1], end, true))
                return -1;
    }
    if (slot) {
        std::memcpy(slot->bytes.data(), route.data(), size_t(route.size()));
        slot->size = route.size();
        slot->destination = p.destination;
        slot->path = p.path;
    }
    return colon + 1 - begin;
}

} // namespace

std::optional<Packet> parseTnc2(const QByteArray &raw)
{
    const QByteArrayView line = withoutLineEnd(raw);
    Packet p;
    const qsizetype infoAt = readHeader(line, p);
    if (infoAt < 0)
        return std::nullopt;
    p.info = raw.mid(infoAt, line.size() - infoAt);
    return p;
}

std::optional<Packet> parseTnc2(QByteArray &&raw)
{
    const QByteArrayView line = withoutLineEnd(raw);
    Packet p;
    const qsizetype infoAt = readHeader(line, p);
    if (infoAt < 0)
        return std::nullopt;
    // The information field keeps the line's bytes: the header is cut off
    // in front, which moves no byte when nobody else holds the line.
    const qsizetype infoEnd = line.size();
    p.info = std::move(raw);
    p.info.truncate(infoEnd);
    p.info.remove(0, infoAt);
    return p;
}

QByteArray cleanInfo(QByteArray info)
{
    const auto n = std::size_t(info.size());
    const void *cr = std::memchr(info.constData(), '\r', n);
    const void *lf = std::memchr(info.constData(), '\n', n);
    if (!cr && !lf)
        return info;
    const char *end = static_cast<const char *>(!cr ? lf : !lf ? cr : std::min(cr, lf));
    info.truncate(end - info.constData());
    return info;
}

QString printableText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            out += QStringLiteral("<0x%1>").arg(uint(u), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

QString printableText(const QByteArray &bytes)
{
    // Bytes as they came: what is not UTF-8 is shown byte by byte, so that
    // a C1 control byte is named, not read as a letter of some code page.
    return printableText(bytes.isValidUtf8() ? QString::fromUtf8(bytes)
                                             : QString::fromLatin1(bytes));
}

} // namespace guidepost
