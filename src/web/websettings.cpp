/*
 * Reads and checks the texts behind the web console's settings: the password hash to store, the
 * address to listen on, the tile template and the browser's language. The functions share no
 * state. Those that can fail return false or an empty string and fill error if the caller gave
 * one.
 */
#include "web/websettings.h"

#include "base/hostport.h"

#include <QRegularExpression>

namespace guidepost {

bool storeWebPasswordHash(const QString &path, const QString &hash, QString *error)
{
    StationSettings s;
    // The whole settings are loaded first because the whole are saved again; if loading fails
    // nothing is written, so defaults cannot replace the operator's values.
    if (!loadStationSettings(path, s, error))
        return false;
    s.http.passwordHash = hash;
    return saveStationSettings(path, s, error);
}

// address and port are written only on success, so after a failure the caller still has its former
// values.
bool parseListenAddress(const QString &text, QHostAddress &address, quint16 &port, QString *error)
{
    const QString t = text.trimmed();
    auto fail = [&] {
        if (error)
            *error
                = QStringLiteral("\"%1\" is not ADDRESS:PORT (for example 127.0.0.1:8073)").arg(t);
        return false;
    };
    // Port 0: the system picks one (tests).
    const auto hp = splitHostPort(t, 0, nullptr, true);
    if (!hp)
        return fail();
    QString host = hp->host;
    // QHostAddress reads numeric addresses and looks up no names, so localhost is translated by
    // hand; any other host name is refused.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    QHostAddress a;
    if (!a.setAddress(host))
        return fail();
    // An IPv4 address written as IPv6 (::ffff:127.0.0.1) is bound as IPv4.
    bool v4 = false;
    const quint32 ip = a.toIPv4Address(&v4);
    if (v4 && a.protocol() == QAbstractSocket::IPv6Protocol)
        a = QHostAddress(ip);
    address = a;
    port = hp->port;
    return true;
}

QString tileOrigin(const QString &tiles, QString *error)
{
    // Read by hand: the template's braces are no URL's, and the origin goes
    // into a header, so nothing but a plain host and port may reach it.
    static const QRegularExpression form(QStringLiteral(
        "^(https?)://([A-Za-z0-9.-]+)(?::([0-9]{1,5}))?(/[A-Za-z0-9._~/{}%&=?+-]*)$"));
    const QRegularExpressionMatch m = form.match(tiles);
    const bool placeholders = tiles.contains(QLatin1String("{z}"))
                              && tiles.contains(QLatin1String("{x}"))
                              && tiles.contains(QLatin1String("{y}"));
    // The pattern allows five digits, so 99999 matches and is refused only by the range test
    // below. Without a port the capture is empty and 0 stands for none.
    const int port = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (!m.hasMatch() || !placeholders || port > 65535) {
        if (error)
            *error = QStringLiteral("TILES=%1 in [HTTP] is not an http(s) URL template with "
                                    "{z}, {x} and {y}: the map has no tiles")
                         .arg(tiles.left(200));
        return {};
    }
    // Scheme, host and port only; the path with its placeholders is left out. The host is put in
    // lower case, as its case has no meaning.
    QString origin = m.captured(1) + QStringLiteral("://") + m.captured(2).toLower();
    if (port > 0)
        origin += u':' + QString::number(port);
    return origin;
}

// An empty header, or one that names none of the three languages, gives "en". For "fr;q=0.8,
// de-AT" the first part sets fr with 0.8, then de without a weight counts as 1.0 and wins.
QString pageLanguage(const QByteArray &acceptLanguage)
{
    QString best = QStringLiteral("en");
    double bestQ = 0.0;
    for (const QByteArray &part : acceptLanguage.split(',')) {
        const QList<QByteArray> fields = part.split(';');
        const QString tag = QString::fromLatin1(fields.value(0).trimmed()).toLower();
        double q = 1.0;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QByteArray f = fields.at(i).trimmed();
            if (f.startsWith("q=")) {
                bool ok = false;
                q = f.mid(2).toDouble(&ok);
                // An unreadable weight counts as 0, and a weight of 0 never beats the starting
                // value, so that language is passed over.
                if (!ok)
                    q = 0.0;
            }
        }
        const QString lang = tag.section(u'-', 0, 0);
        // Strictly greater, so of two languages with equal weight the one named first stays.
        if (q > bestQ
            && (lang == QLatin1String("de") || lang == QLatin1String("fr")
                || lang == QLatin1String("en"))) {
            best = lang;
            bestQ = q;
        }
    }
    return best;
}

} // namespace guidepost
