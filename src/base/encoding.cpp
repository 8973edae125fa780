/*
 * Tells UTF-8 bytes from Windows-1252 ones, converts them to QString and back, and measures, cuts
 * and substitutes text. Reading goes through detectEncoding and decodeAs; the encoding found there
 * can then be passed to encodingForWriting, whose answer is what encodeFile should be given, so
 * that a text keeps its encoding unless Windows-1252 cannot carry it. The only state kept between
 * calls is one ICU converter per thread, used in both directions.
 */
#include "base/encoding.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <unicode/ucnv.h>

namespace guidepost {

namespace {

// The array ends in a fourth byte, a NUL, so its users give the length 3 themselves.
constexpr char utf8Bom[] = "\xEF\xBB\xBF";

bool startsWithBom(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView(utf8Bom, 3));
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF),
// as Qt checks it.
bool isValidUtf8(QByteArrayView bytes)
{
    return bytes.isValidUtf8();
}

// Windows-1252 as ICU knows it; one converter per thread, as ICU's
// converters are not shared.
UConverter *windows1252()
{
    // Closed when its thread ends. c stays null when ICU cannot open the converter, and both
    // conversions then fall back to Latin-1.
    struct Converter
    {
        UConverter *c = nullptr;
        Converter()
        {
            UErrorCode status = U_ZERO_ERROR;
            c = ucnv_open("windows-1252", &status);
            if (U_FAILURE(status))
                c = nullptr;
        }
        ~Converter()
        {
            if (c)
                ucnv_close(c);
        }
    };
    thread_local Converter converter;
    return converter.c;
}

QString fromWindows1252(QByteArrayView bytes)
{
    UConverter *c = windows1252();
    if (!c || bytes.isEmpty())
        return QString::fromLatin1(bytes);
    ucnv_reset(c);
    // Windows-1252 gives one UTF-16 unit a byte, so this is ample, with room for the NUL that ICU
    // appends; n does not count that NUL.
    QString out(bytes.size() * 2 + 2, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                                    bytes.data(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes);
    out.truncate(n);
    return out;
}

// The Windows-1252 bytes of text; false when a character has none.
bool toWindows1252(QStringView text, QByteArray *out)
{
    UConverter *c = windows1252();
    if (!c) {
        // Here out is filled even when the answer is false, with "?" for what Latin-1 lacks; the
        // ICU path leaves it untouched. Go by the return value.
        if (out)
            *out = text.toLatin1();
        return fitsLatin1(text);
    }
    ucnv_reset(c);
    UErrorCode status = U_ZERO_ERROR;
    // Without this callback ICU puts a substitute character in place of one it cannot map and
    // reports success, so the false answer would never come.
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    QByteArray bytes(text.size() * 2 + 2, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(c, bytes.data(), int32_t(bytes.size()),
                                      reinterpret_cast<const UChar *>(text.utf16()),
                                      int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return false;
    bytes.truncate(n);
    if (out)
        *out = bytes;
    return true;
}

} // namespace

TextEncoding detectEncoding(QByteArrayView bytes)
{
    // A BOM followed by invalid UTF-8 does not count as one: the whole run is Windows-1252, and
    // its first three bytes decode as "ï»¿". Empty and pure ASCII input come out as Utf8.
    if (startsWithBom(bytes))
        return isValidUtf8(bytes.sliced(3)) ? TextEncoding::Utf8WithBom : TextEncoding::Windows1252;
    return isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

QString decodeAs(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Windows1252)
        return fromWindows1252(bytes);
    return QString::fromUtf8(bytes);
}

QString decodeText(QByteArrayView bytes, TextEncoding *found)
{
    const TextEncoding e = detectEncoding(bytes);
    if (found)
        *found = e;
    return decodeAs(e == TextEncoding::Utf8WithBom ? bytes.sliced(3) : bytes, e);
}

bool fitsLatin1(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

bool fitsWindows1252(QStringView text)
{
    return toWindows1252(text, nullptr);
}

TextEncoding encodingForWriting(QStringView text, TextEncoding readAs)
{
    // Either kind of UTF-8 holds every character, so only Windows-1252 needs checking.
    if (readAs != TextEncoding::Windows1252)
        return readAs;
    QByteArray bytes;
    if (!toWindows1252(text, &bytes))
        return TextEncoding::Utf8;
    // Windows-1252 bytes that happen to be valid UTF-8 (the bytes that were
    // not were in what the write left out) would be read back as UTF-8,
    // other characters than were written: such a text goes out as UTF-8.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return uchar(c) < 0x80; });
    // For example "Ã©" becomes C3 A9, which would be read back as "é". ASCII is let through
    // although it is detected as Utf8, since it reads the same either way.
    if (!ascii && detectEncoding(bytes) != TextEncoding::Windows1252)
        return TextEncoding::Utf8;
    return TextEncoding::Windows1252;
}

QByteArray encodeAs(QStringView text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Windows1252) {
        QByteArray bytes;
        if (toWindows1252(text, &bytes))
            return bytes;
        // encodingForWriting keeps such a text from getting here; should it
        // come, it is not lost.
        return text.toUtf8();
    }
    return text.toUtf8();
}

QByteArray encodeFile(QStringView text, TextEncoding encoding)
{
    QByteArray out = encodeAs(text, encoding);
    if (encoding == TextEncoding::Utf8WithBom)
        out.prepend(utf8Bom, 3);
    return out;
}

// The UTF-8 bytes of the character at text[i]; units receives its UTF-16
// length. A lone surrogate goes out as U+FFFD, three bytes.
static qsizetype utf8Width(QStringView text, qsizetype i, qsizetype &units)
{
    const char16_t c = text[i].unicode();
    units = 1;
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    // U+1F600 is the pair D83D DE00: two units, four bytes. A high surrogate at the very end
    // counts as a lone one.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size()
        && QChar::isLowSurrogate(text[i + 1].unicode())) {
        units = 2;
        return 4;
    }
    return 3;
}

qsizetype utf8Size(QStringView text)
{
    qsizetype n = 0;
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size(); i += units)
        n += utf8Width(text, i, units);
    return n;
}

// Cuts between characters, never inside a surrogate pair: "aé€" with maxBytes 4 gives "aé", as 1 +
// 2 fit and 3 more do not. The result is a view into text and lives no longer than it.
QStringView leftUtf8Bytes(QStringView text, qsizetype maxBytes)
{
    qsizetype n = 0;
    qsizetype i = 0;
    qsizetype units = 1;
    while (i < text.size()) {
        const qsizetype bytes = utf8Width(text, i, units);
        if (n + bytes > maxBytes)
            break;
        n += bytes;
        i += units;
    }
    return text.first(i);
}

bool isPrintableAscii(QStringView text)
{
    // Four characters at a time: none below 0x20, none from 0x7f on.
    constexpr quint64 lanes = 0x0001000100010001ULL, tops = 0x8000800080008000ULL;
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 w;
        std::memcpy(&w, p + i, sizeof w);
        const quint64 wide = w & 0xff80ff80ff80ff80ULL; // 0x80 and above
        // A lane below 0x20 borrows and gets its top bit: 0x001f gives 0xffff, 0x0041 gives
        // 0x0021. The borrow can also flag the lane above, but only when a lower one has failed
        // already, so the answer holds.
        const quint64 low = (w - lanes * 0x20) & ~w & tops; // below 0x20
        const quint64 del = w ^ (lanes * 0x7f);
        // The exclusive or turns 0x7f into zero, the one value from which taking 1 sets a top bit
        // that was clear.
        const quint64 isDel = (del - lanes) & ~del & tops; // exactly 0x7f
        if (wide | low | isDel)
            return false;
    }
    for (; i < n; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E)
            return false;
    return true;
}

QString nonAsciiCharacters(QStringView text)
{
    QString out;
    // Control characters are listed too, each unit once, in order of first appearance.
    for (QChar c : text)
        if ((c.unicode() < 0x20 || c.unicode() > 0x7E) && !out.contains(c))
            out += c;
    return out;
}

bool boundStoredText(QString &text)
{
    // A UTF-16 unit takes at most three UTF-8 bytes (a pair takes four for two units), so a short
    // text passes without being counted.
    if (text.size() * 3 <= maxStoredTextBytes || utf8Size(text) <= maxStoredTextBytes)
        return false;
    text.truncate(leftUtf8Bytes(text, maxStoredTextBytes).size());
    return true;
}

QString reservedCharactersIn(QStringView text, bool forComment)
{
    QString out;
    // The result follows the order of the table, not of the text, and names a character once
    // however often it occurs.
    for (const ReservedCharacter &r : reservedCharacters)
        if ((r.inComments || !forComment) && text.contains(QChar(r.reserved)))
            out += QChar(r.reserved);
    return out;
}

QString replaceReserved(QStringView text, bool forComment)
{
    QString out = text.toString();
    // The replacements run one after another over the same string, so a substitute must not itself
    // be a reserved character further down the table.
    for (const ReservedCharacter &r : reservedCharacters)
        if (r.inComments || !forComment)
            out.replace(QChar(r.reserved), QChar(r.substitute));
    return out;
}

QString reservedWarning(QStringView text, const QString &what, bool forComment)
{
    const QString found = reservedCharactersIn(text, forComment);
    // An empty result means there is nothing to warn about.
    if (found.isEmpty())
        return {};
    QStringList pairs;
    for (QChar c : found)
        for (const ReservedCharacter &r : reservedCharacters)
            if (r.reserved == c.unicode())
                pairs << QStringLiteral("\"%1\" as \"%2\"").arg(c).arg(QChar(r.substitute));
    return QStringLiteral("%1 holds characters that APRS reserves. It is kept as typed; on the "
                          "air it goes out with %2.")
        .arg(what, pairs.join(QStringLiteral(", ")));
}

} // namespace guidepost
