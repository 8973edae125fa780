#include "web/websettings.h"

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
    const qsizetype colon = t.lastIndexOf(u':');
    auto fail = [&] {
        if (error)
            *error
                = QStringLiteral("\"%1\" is not ADDRESS:PORT (for example 127.0.0.1:8073)").arg(t);
        return false;
    };
    if (colon <= 0)
        return fail();
    QString host = t.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint p = t.mid(colon + 1).toUInt(&ok);
    if (!ok || p > 65535)
        return fail();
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
    port = quint16(p);
    return true;
}

} // namespace guidepost
