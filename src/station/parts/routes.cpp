/*
 * Works out the roads of packets in both directions. For a reply, returnPath walks the used part
 * of a heard path backwards; for a transmission, transmitPath splits, upper-cases and checks the
 * text asked for, and TransmitPaths keeps its results, by requested text, for one fallback at a
 * time. Paths heard are judged by a looser rule than paths sent: lower case and up to nine
 * characters pass.
 */
#include "station/parts/routes.h"

#include "station/codec/packet.h"
#include "station/common/stationlog.h"

#include <algorithm>

namespace guidepost {

namespace {

constexpr int maxPathLength = 8;

// Upper-casing first lets "QA" catch q constructs such as "qAC". The prefix tests also cover
// numbered forms such as "WIDE2-1".
bool isGenericAlias(const QString &digi)
{
    const QString d = digi.toUpper();
    return d.startsWith(QLatin1String("WIDE")) || d.startsWith(QLatin1String("TRACE"))
           || d == QLatin1String("RELAY") || d.startsWith(QLatin1String("TCPIP"))
           || d.startsWith(QLatin1String("TCPXX")) || d.startsWith(QLatin1String("QA"))
           || d == QLatin1String("NOGATE") || d == QLatin1String("RFONLY");
}

bool isPathElement(const QString &e)
{
    const qsizetype dash = e.indexOf(u'-');
    const QString base = dash < 0 ? e : e.left(dash);
    if (base.isEmpty() || base.size() > 6)
        return false;
    for (QChar c : base)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    if (dash >= 0) {
        bool ok = false;
        // The size test refuses padded numbers: "-15" passes, "-16" is out of range, "-007" is too
        // long, and a bare dash fails in toInt.
        const int n = e.mid(dash + 1).toInt(&ok);
        if (!ok || n < 0 || n > 15 || e.mid(dash + 1).size() > 2)
            return false;
    }
    return true;
}

} // namespace

QString returnPath(const QStringList &path)
{
    // Elements before the last "*" count as used even without a mark of their own: "A,B*,C" gives
    // "B,A". With no mark the loop below does not run and the result is empty.
    qsizetype lastUsed = -1;
    for (qsizetype i = 0; i < path.size(); ++i)
        if (path.at(i).endsWith(u'*'))
            lastUsed = i;
    QStringList back;
    for (qsizetype i = lastUsed; i >= 0; --i) {
        QString d = path.at(i);
        if (d.endsWith(u'*'))
            d.chop(1);
        if (isGenericAlias(d))
            return {};
        back << d;
    }
    return back.join(u',');
}

QStringList transmitPath(const QString &requested, const QString &fallback)
{
    // The fallback replaces blank text only; a requested path whose elements are all bad ends up
    // empty.
    const QString text = requested.trimmed().isEmpty() ? fallback : requested;
    QStringList out;
    QStringList bad;
    for (const QString &raw : text.split(u',', Qt::SkipEmptyParts)) {
        const QString e = raw.trimmed().toUpper();
        if (!isPathElement(e)) {
            bad << raw;
            continue;
        }
        // Good elements past the eighth go without a warning, while the loop runs on to collect
        // bad ones.
        if (out.size() < maxPathLength)
            out << e;
    }
    if (!bad.isEmpty())
        qCWarning(lcStation).noquote()
            << QStringLiteral("%1 path elements are not callsigns or aliases, left out: %2%3")
                   .arg(bad.size())
                   .arg(printableText(bad.mid(0, 4).join(u',')),
                        bad.size() > 4 ? QStringLiteral(",...") : QString());
    return out;
}

QStringList TransmitPaths::pathFor(const QString &requested, const QString &fallback)
{
    // Blank requests resolve to the fallback, so a new one makes the stored lists stale. The table
    // is emptied whole at 64 entries, before the lookup, since clearing would invalidate the
    // iterator.
    if (fallback_ != fallback || paths_.size() >= 64) {
        paths_.clear();
        fallback_ = fallback;
    }
    auto known = paths_.constFind(requested);
    if (known == paths_.constEnd())
        known = paths_.insert(requested, transmitPath(requested, fallback));
    return known.value();
}

bool isHeardPathElement(const QString &element)
{
    QStringView e(element);
    if (e.endsWith(u'*'))
        e.chop(1);
    auto alnum = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    };
    if (e.size() == 3 && e.at(0) == u'q' && e.at(1) == u'A' && e.at(2).isLetter() && alnum(e.at(2)))
        return true;
    if (e.isEmpty() || e.size() > 9)
        return false;
    // Letters and digits, and at most one dash with one or two of them after it.
    qsizetype dash = -1;
    for (qsizetype i = 0; i < e.size(); ++i) {
        const QChar c = e[i];
        if (c == u'-' && dash < 0)
            dash = i;
        else if (!alnum(c))
            return false;
    }
    // A dash may not come first and needs one or two characters after it: "N0CALL-12" has size 9
    // and dash 6, which leaves 2.
    return dash != 0 && (dash < 0 || (e.size() - dash - 1 >= 1 && e.size() - dash - 1 <= 2));
}

} // namespace guidepost
