#include "service/airtext.h"

#include "base/encoding.h"
#include "objects/objectstore.h"

#include <QHash>
#include <QRegularExpression>

#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace guidepost {

namespace {

// Beginnings that decoders read as something else than text. The 7-byte
// data extensions must stand at the very start; frequency, tone, DCS,
// offset and range may follow one space or "/" (the APRS 1.2 frequency format, as
// Dire Wolf reads it).
const QRegularExpression &extensionStart()
{
    static const QRegularExpression re(QStringLiteral(
        "^(?:[0-9]{3}/[0-9]{3}|PHG[0-9]{4}|RNG[0-9]{4}|DFS[0-9]{4}|T[0-9]{2}/C[0-9]{2}"
        "|[/ ]?(?:[0-9A-O][0-9]{2}\\.[0-9]{2}[0-9 ][Mm][Hh][Zz]|[TtCc][012][0-9]{2}"
        "|[TtCc][Oo][Ff][Ff]|[Dd][0-7]{3}|[+-][0-9]{3}|[Rr][0-9]{2}[mk]))"));
    return re;
}

// Read anywhere in a comment: the altitude and the DAO (datum and extra
// position digits). The space goes after the altitude's "/" (some decoders
// reject an object whose "/A=" is not followed by digits) and after the
// DAO's first "!".
const QRegularExpression &extensionAnywhere()
{
    static const QRegularExpression re(
        QStringLiteral("/A=[-0-9]|!(?:[A-Z][0-9 ][0-9 ]|[a-z][!-{ ][!-{ ]|T[0-9 B][0-9 ])!"));
    return re;
}

QString transliterated(const QString &name)
{
    static std::unique_ptr<icu::Transliterator> toAscii = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Any-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            t.reset();
        return t;
    }();
    if (!toAscii)
        return name;
    icu::UnicodeString s(reinterpret_cast<const UChar *>(name.utf16()), int32_t(name.size()));
    toAscii->transliterate(s);
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

} // namespace

QString airMessageText(QStringView text)
{
    QString out = replaceReserved(text);
    // Decoders take a text opening with "ack" or "rej" for an ack or a
    // reject, and one opening with "?" for a directed query, not a message.
    if (out.startsWith(u'?') || out.startsWith(QLatin1String("ack"), Qt::CaseInsensitive)
        || out.startsWith(QLatin1String("rej"), Qt::CaseInsensitive))
        out.prepend(u' ');
    return out;
}

QString airComment(QStringView text)
{
    QString out = replaceReserved(text, true);
    const QRegularExpression &anywhere = extensionAnywhere();
    qsizetype from = 0;
    for (QRegularExpressionMatch m = anywhere.match(out, from); m.hasMatch();
         m = anywhere.match(out, from)) {
        const qsizetype at = m.capturedStart() + 1;
        out.insert(at, u' ');
        from = at + 1;
    }
    // One space ends a 7-byte extension; a frequency may follow one, so a
    // second may be needed.
    for (int i = 0; i < 2 && extensionStart().match(out).hasMatch(); ++i)
        out.prepend(u' ');
    // Dire Wolf takes any "/" in the fourth place for course/speed and
    // drops seven characters ("Mon/Fri 9-17" shows as " 9-17"), also one
    // that "|" became.
    while (out.size() > 3 && out.at(3) == u'/')
        out.prepend(u' ');
    return out;
}

QString airObjectName(const QString &name)
{
    if (isPrintableAscii(name))
        return name.left(maxAirObjectName);
    static QHash<QString, QString> known; // transliteration is slow; names repeat
    if (const auto it = known.constFind(name); it != known.constEnd())
        return it.value();
    // A name in capitals stays in capitals ("STRAßE" as "STRASSE").
    bool capitals = true;
    for (QChar c : name)
        capitals = capitals && !(c.isLower() && c.toUpper() != c);
    QString ascii;
    for (QChar c : transliterated(name))
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7E)
            ascii += capitals ? c.toUpper() : c;
    ascii.truncate(maxAirObjectName);
    if (known.size() < 4096)
        known.insert(name, ascii);
    return ascii;
}

QStringList airNameClashes(const ObjectStore &store)
{
    QHash<QString, QStringList> byAir; // name on the air -> stored names, in store order
    QStringList order;
    for (int i = 0; i < store.count(); ++i) {
        const QString &name = store.at(i).name;
        const QString air = airObjectName(name);
        QStringList &names = byAir[air];
        if (names.isEmpty())
            order << air;
        if (!names.contains(name))
            names << name;
    }
    QStringList out;
    for (const QString &air : std::as_const(order))
        if (const QStringList &names = byAir.value(air); names.size() > 1)
            out << QStringLiteral("The object names %1 all go on the air as \"%2\": the maps "
                                  "show one object for them; give them names that differ in "
                                  "A-Z and digits")
                       .arg(QLatin1Char('"') + names.join(QStringLiteral("\", \""))
                                + QLatin1Char('"'),
                            air);
    return out;
}

} // namespace guidepost
