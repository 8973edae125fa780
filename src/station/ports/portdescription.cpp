/*
 * Turns the text of a port into a PortDescription and that into a StationPort.
 * parsePortDescription cuts off the channel, looks the name up in the table of kinds and reads the
 * rest in the address form of that kind. The two problem functions and createPort go through it as
 * well, so a text is judged alike when it is checked and when it is used. A kind this build cannot
 * make still parses; only createPort refuses it.
 */
#include "station/ports/portdescription.h"

#include "base/hostport.h"
#include "station/common/stationsettings.h"
#include "station/ports/port.h"
#include "station/ports/portkinds.h"

namespace guidepost {

std::optional<PortDescription> parsePortDescription(const QString &raw, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<PortDescription> {
        if (error)
            *error = QStringLiteral("port \"%1\": %2").arg(raw, why);
        return std::nullopt;
    };
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return fail(QStringLiteral("empty; known kinds are ") + portKindList());
    // Cut off before the address is read, so that the channel never ends up in the TCP port or
    // baud rate: "kiss-tcp:localhost:8001,channel=3" leaves "kiss-tcp:localhost:8001" in bare.
    const qsizetype suffix = text.lastIndexOf(QLatin1String(",channel="));
    const QString bare = suffix < 0 ? text : text.left(suffix);
    const QString name = bare.section(u':', 0, 0);
    const PortKind *kind = portKind(name);
    if (!kind)
        return fail(
            QStringLiteral("unknown kind \"%1\"; known kinds are %2").arg(name, portKindList()));

    PortDescription d;
    d.kind = kind;
    // The 1 skips the colon; for a name alone, such as "stdio", mid() starts past the end and
    // gives an empty string.
    const QString rest = bare.mid(name.size() + 1);
    switch (kind->address) {
    case PortKind::Address::None:
        // Compares the whole text because rest is empty for "stdio:" too, which would let the
        // stray colon through.
        if (bare != kind->name)
            return fail(QStringLiteral("\"%1\" takes nothing after its name").arg(kind->name));
        break;
    case PortKind::Address::HostPort: {
        QString why;
        const auto hp = splitHostPort(rest, kind->defaultTcpPort, &why);
        // A wrong number is said as it is; a wrong shape with the right one.
        if (!hp)
            return fail(why.startsWith(QLatin1String("the TCP port"))
                            ? why
                            : QStringLiteral("%1; expected %2").arg(why, kind->syntax()));
        d.host = hp->host;
        d.port = hp->port;
        break;
    }
    case PortKind::Address::DeviceBaud: {
        // The last colon splits: "/dev/ttyUSB0:9600" gives the device and 9600. A device name that
        // holds a colon itself therefore needs its baud rate written out.
        const qsizetype colon = rest.lastIndexOf(u':');
        d.host = colon < 0 ? rest : rest.left(colon);
        if (d.host.isEmpty())
            return fail(QStringLiteral("no device; expected %1").arg(kind->syntax()));
        d.baud = kind->defaultBaud;
        if (colon >= 0) {
            const QString baud = rest.mid(colon + 1);
            if (baud.isEmpty())
                return fail(QStringLiteral("the baud rate is missing after \":\" (for example "
                                           "%1:%2:%3)")
                                .arg(kind->name, d.host)
                                .arg(kind->defaultBaud));
            bool ok = false;
            d.baud = baud.toInt(&ok);
            if (!ok || d.baud <= 0)
                return fail(
                    QStringLiteral("the baud rate \"%1\" is not a positive number").arg(baud));
        }
        break;
    }
    }

    if (suffix >= 0) {
        if (!kind->hasChannel)
            return fail(QStringLiteral("only KISS ports have a channel"));
        bool ok = false;
        // 9 is the length of ",channel="; with nothing after it toInt() fails, so an empty channel
        // is refused and not read as 0.
        d.channel = text.mid(suffix + 9).toInt(&ok);
        if (!ok || d.channel < 0 || d.channel > 15)
            return fail(QStringLiteral("the channel is a KISS TNC port, 0 to 15"));
    }
    return d;
}

QString portDescriptionProblem(const QString &text)
{
    QString why;
    return parsePortDescription(text, &why) ? QString() : why;
}

QString portListProblem(const QStringList &descriptions)
{
    // Kinds are compared by pointer, which works because portKind() points into one table that is
    // built once.
    QList<const PortKind *> seen;
    for (const QString &text : descriptions) {
        QString why;
        const auto d = parsePortDescription(text, &why);
        if (!d)
            return QStringLiteral("The ") + why;
        if (d->kind->onlyOne && seen.contains(d->kind))
            return QStringLiteral("Only one %1 port can be open").arg(d->kind->name);
        seen << d->kind;
    }
    return {};
}

StationPort *createPort(const QString &description, int number, const StationSettings &settings,
                        QObject *parent, QString *error)
{
    const auto d = parsePortDescription(description, error);
    if (!d)
        return nullptr;
    if (!d->kind->make) {
        if (error)
            *error = QStringLiteral("Port \"%1\": %2").arg(description, d->kind->unavailable);
        return nullptr;
    }
    StationPort *port = d->kind->make(*d, number, settings, parent);
    // Only ports that reconnect have a delay unit; for others, such as loopback, the cast gives
    // nullptr.
    if (auto *reconnecting = qobject_cast<ReconnectingPort *>(port))
        reconnecting->setDelayUnit(settings.reconnectMs);
    return port;
}

} // namespace guidepost
