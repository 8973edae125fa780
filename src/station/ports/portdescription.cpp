#include "station/ports/portdescription.h"

#include "station/common/stationsettings.h"
#include "station/ports/aprsisport.h"
#include "station/ports/kissport.h"
#include "station/ports/loopbackport.h"
#include "station/ports/stdioport.h"

namespace guidepost {

namespace {

// "HOST:PORT", "[v6]:PORT" or "HOST" (with the default port).
bool splitHostPort(const QString &text, quint16 defaultPort, QString &host, quint16 &port)
{
    QString rest = text;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return false;
        host = rest.mid(1, close - 1);
        rest = rest.mid(close + 1);
        if (rest.isEmpty()) {
            port = defaultPort;
            return !host.isEmpty();
        }
        if (!rest.startsWith(u':'))
            return false;
        rest = rest.mid(1);
    } else {
        const qsizetype colon = rest.lastIndexOf(u':');
        if (colon < 0) {
            host = rest;
            port = defaultPort;
            return !host.isEmpty();
        }
        host = rest.left(colon);
        rest = rest.mid(colon + 1);
    }
    bool ok = false;
    const uint p = rest.toUInt(&ok);
    if (!ok || p == 0 || p > 65535 || host.isEmpty())
        return false;
    port = quint16(p);
    return true;
}

} // namespace

std::optional<PortDescription> parsePortDescription(const QString &raw, QString *error)
{
    const QString text = raw.trimmed();
    auto fail = [&](const QString &why) -> std::optional<PortDescription> {
        if (error)
            *error = QStringLiteral("Bad port \"%1\": %2").arg(raw, why);
        return std::nullopt;
    };
    PortDescription s;
    const qsizetype suffix = text.lastIndexOf(QLatin1String(",channel="));
    if (suffix >= 0) {
        if (!text.startsWith(QLatin1String("kiss-")))
            return fail(QStringLiteral("only KISS ports have a channel"));
        bool ok = false;
        s.channel = text.mid(suffix + 9).toInt(&ok);
        if (!ok || s.channel < 0 || s.channel > 15)
            return fail(QStringLiteral("the channel is a KISS TNC port, 0 to 15"));
        const auto rest = parsePortDescription(text.left(suffix), error);
        if (!rest)
            return std::nullopt;
        PortDescription withChannel = *rest;
        withChannel.channel = s.channel;
        return withChannel;
    }
    if (text == QLatin1String("stdio")) {
        s.kind = PortDescription::Kind::Stdio;
        return s;
    }
    if (text == QLatin1String("loopback")) {
        s.kind = PortDescription::Kind::Loopback;
        return s;
    }
    if (text.startsWith(QLatin1String("kiss-tcp:"))) {
        s.kind = PortDescription::Kind::KissTcp;
        if (!splitHostPort(text.mid(9), 8001, s.host, s.port))
            return fail(QStringLiteral("expected kiss-tcp:HOST:PORT"));
        return s;
    }
    if (text.startsWith(QLatin1String("aprs-is:"))) {
        s.kind = PortDescription::Kind::AprsIs;
        if (!splitHostPort(text.mid(8), 14580, s.host, s.port))
            return fail(QStringLiteral("expected aprs-is:HOST:PORT"));
        return s;
    }
    if (text.startsWith(QLatin1String("kiss-serial:"))) {
        s.kind = PortDescription::Kind::KissSerial;
        const QString rest = text.mid(12);
        const qsizetype colon = rest.lastIndexOf(u':');
        bool ok = false;
        s.host = colon < 0 ? rest : rest.left(colon);
        s.baud = colon < 0 ? 9600 : rest.mid(colon + 1).toInt(&ok);
        if (colon >= 0 && (!ok || s.baud <= 0))
            return fail(QStringLiteral("expected kiss-serial:DEVICE:BAUD"));
        if (s.host.isEmpty())
            return fail(QStringLiteral("expected kiss-serial:DEVICE:BAUD"));
        return s;
    }
    return fail(QStringLiteral("known kinds are stdio, loopback, kiss-tcp:HOST:PORT, "
                               "aprs-is:HOST:PORT and kiss-serial:DEVICE:BAUD (a KISS port "
                               "with \",channel=N\" for TNC port N)"));
}

StationPort *createPort(const QString &description, int number, const StationSettings &settings,
                        QObject *parent, QString *error)
{
    const auto s = parsePortDescription(description, error);
    if (!s)
        return nullptr;
    switch (s->kind) {
    case PortDescription::Kind::Stdio:
        return new StdioPort(number, 0, 1, parent);
    case PortDescription::Kind::Loopback:
        return new LoopbackPort(number, parent);
    case PortDescription::Kind::KissTcp:
        return new KissTcpPort(number, s->host, s->port, parent);
    case PortDescription::Kind::AprsIs: {
        auto *p = new AprsIsPort(number, s->host, s->port, settings.callsign,
                                 settings.aprsIsPasscode, settings.aprsIsFilter, parent);
        p->setLoginLimit(settings.aprsIsLoginWaitSeconds * 1000);
        return p;
    }
    case PortDescription::Kind::KissSerial:
#ifdef GUIDEPOST_HAVE_SERIALPORT
        return new KissSerialPort(number, s->host, s->baud, parent);
#else
        break;
#endif
    }
    if (error)
        *error = QStringLiteral("Port \"%1\": serial ports need Qt Serial Port "
                                "(Debian package qt6-serialport-dev) at build time")
                     .arg(description);
    return nullptr;
}

} // namespace guidepost
