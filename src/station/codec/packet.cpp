#include "station/codec/packet.h"

#include "base/encoding.h"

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

// The same few destinations and digipeaters come in nearly every packet,
// and a station heard once is mostly heard again: the texts of recent
// addresses are kept and shared instead of made anew each time.
QString sharedLatin1(QByteArrayView v)
{
    constexpr std::size_t slots = 512;
    thread_local std::array<QString, slots> recent;
    std::size_t h = std::size_t(v.size());
    for (const char c : v)
        h = h * 31 + uchar(c);
    QString &slot = recent[h % slots];
    if (slot.size() != v.size()
        || !std::equal(v.begin(), v.end(), slot.cbegin(),
                       [](char b, QChar c) { return c.unicode() == uchar(b); }))
        slot = QString::fromLatin1(v);
    return slot;
}

// One address of the header: trimmed, not empty, no space inside.
bool headerField(QByteArrayView raw, QString &out)
{
    const QByteArrayView v = trimmedLatin1(raw);
    if (v.isEmpty() || std::find(v.begin(), v.end(), ' ') != v.end())
        return false;
    out = v.size() <= 16 ? sharedLatin1(v) : QString::fromLatin1(v);
    return true;
}

// Appends text as Latin-1 ("?" for what Latin-1 cannot hold) at out.
char *putLatin1(char *out, const QString &text)
{
    for (const QChar c : text)
        *out++ = c.unicode() < 0x100 ? char(c.unicode()) : '?';
    return out;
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

RouteSlot &routeSlot(QByteArrayView route)
{
    constexpr std::size_t slots = 256;
    thread_local std::array<RouteSlot, slots> recent;
    std::size_t h = std::size_t(route.size());
    for (const char c : route)
        h = h * 31 + uchar(c);
    return recent[h % slots];
}

// Reads source, destination and path of line (without line end) into p;
// returns where the information field starts, or -1.
qsizetype readHeader(QByteArrayView line, Packet &p)
{
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return -1;
    const QByteArrayView header = line.first(colon);
    const auto gtAt = std::find(header.begin(), header.end(), '>');
    const qsizetype gt = gtAt == header.end() ? -1 : gtAt - header.begin();
    if (gt <= 0)
        return -1;
    if (!headerField(header.first(gt), p.source))
        return -1;
    // Destination and digipeaters, separated by commas; an empty one spoils
    // the line. Most packets come by one of a few routes: a route read
    // before is taken as it was read, with its path list shared.
    QByteArrayView rest = header.sliced(gt + 1);
    RouteSlot *slot = nullptr;
    if (rest.size() <= RouteSlot::longest) {
        slot = &routeSlot(rest);
        if (slot->size == rest.size()
            && std::equal(rest.begin(), rest.end(), slot->bytes.begin())) {
            p.destination = slot->destination;
            p.path = slot->path;
            return colon + 1;
        }
    }
    if (const auto digis = std::count(rest.begin(), rest.end(), ','); digis > 0)
        p.path.reserve(digis);
    for (bool first = true;; first = false) {
        const auto at = std::find(rest.begin(), rest.end(), ',');
        const qsizetype comma = at == rest.end() ? -1 : at - rest.begin();
        const QByteArrayView field = comma < 0 ? rest : rest.first(comma);
        QString text;
        if (!headerField(field, text))
            return -1;
        if (first)
            p.destination = std::move(text);
        else
            p.path << std::move(text);
        if (comma < 0)
            break;
        rest = rest.sliced(comma + 1);
    }
    if (slot) {
        const QByteArrayView route = header.sliced(gt + 1);
        std::copy(route.begin(), route.end(), slot->bytes.begin());
        slot->size = route.size();
        slot->destination = p.destination;
        slot->path = p.path;
    }
    return colon + 1;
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
