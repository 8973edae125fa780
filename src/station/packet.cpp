/*
 * Turns packets into lines of the form SOURCE>DEST,digi:info and back, and makes received text fit
 * for display. A line that cannot be split into non-empty names yields no packet, while the info
 * field passes through parsing as raw bytes.
 */
#include "station/packet.h"

#include "base/encoding.h"

namespace guidepost {

QString tnc2Header(const Packet &p)
{
    QString h = p.source + u'>' + p.destination;
    for (const QString &digi : p.path)
        h += u',' + digi;
    return h;
}

QByteArray toTnc2(const Packet &p)
{
    return tnc2Header(p).toLatin1() + ':' + p.info;
}

std::optional<Packet> parseTnc2(const QByteArray &raw)
{
    QByteArray line = raw;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // The first colon ends the header, so later ones stay in the info field: A>B,C:x:y gives the
    // info x:y.
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    const QString header = QString::fromLatin1(line.left(colon));
    const qsizetype gt = header.indexOf(u'>');
    // Zero is refused along with -1, as a header that begins with > has no source.
    if (gt <= 0)
        return std::nullopt;
    Packet p;
    p.source = header.left(gt).trimmed();
    const QStringList rest = header.mid(gt + 1).split(u',');
    // There is a first element even when nothing follows the >: split then yields one empty
    // string, which the next check refuses.
    p.destination = rest.first().trimmed();
    if (p.source.isEmpty() || p.destination.isEmpty() || p.source.contains(u' ')
        || p.destination.contains(u' '))
        return std::nullopt;
    for (qsizetype i = 1; i < rest.size(); ++i) {
        const QString digi = rest.at(i).trimmed();
        if (digi.isEmpty() || digi.contains(u' '))
            return std::nullopt;
        p.path << digi;
    }
    p.info = line.mid(colon + 1);
    return p;
}

QByteArray cleanInfo(const QByteArray &info)
{
    qsizetype end = info.size();
    for (qsizetype i = 0; i < info.size(); ++i) {
        if (info.at(i) == '\r' || info.at(i) == '\n') {
            end = i;
            break;
        }
    }
    return info.left(end);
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
    return printableText(decodeText(bytes));
}

} // namespace guidepost
