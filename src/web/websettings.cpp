#include "web/websettings.h"

#include "base/hostport.h"

namespace guidepost {

bool storeWebPasswordHash(const QString &path, const QString &hash, QString *error)
{
    StationSettings s;
    if (!loadStationSettings(path, s, error))
        return false;
    s.http.passwordHash = hash;
    return saveStationSettings(path, s, error);
}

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

} // namespace guidepost
