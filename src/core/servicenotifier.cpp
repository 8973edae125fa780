/*
 * Turns life-cycle calls and port changes into KEY=VALUE lines for systemd, which all go out
 * through notify. Calling ready also subscribes to the station's port changes, and stopping
 * silences those updates so that they cannot replace the withdrawal status.
 */
#include "core/servicenotifier.h"

#include "core/corelog.h"
#include "station/ports/port.h"
#include "station/station.h"

#ifdef GUIDEPOST_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace guidepost {

ServiceNotifier::ServiceNotifier(QObject *parent)
    : QObject(parent)
{
#ifdef GUIDEPOST_HAVE_SYSTEMD
    uint64_t usec = 0;
    // The interval comes in microseconds, so dividing by 2000 gives half of it in milliseconds:
    // 30000000 becomes 15000. The floor of 1 keeps a tiny interval from becoming a zero timer,
    // which would fire on every pass of the loop.
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0) {
        // Twice in every interval, from the event loop: a loop that hangs
        // misses them and the service manager restarts the program.
        watchdog_.setInterval(std::max<int>(1, static_cast<int>(usec / 2000)));
        connect(&watchdog_, &QTimer::timeout, this,
                [this] { notify(QStringLiteral("WATCHDOG=1")); });
        watchdog_.start();
        qCInfo(lcCore).noquote() << "Watchdog keep-alive every" << watchdog_.interval() << "ms";
    }
#endif
}

bool ServiceNotifier::available()
{
#ifdef GUIDEPOST_HAVE_SYSTEMD
    return qEnvironmentVariableIsSet("NOTIFY_SOCKET");
#else
    return false;
#endif
}

QString ServiceNotifier::portsStatus(const Station &station)
{
    QStringList parts;
    for (const StationPort *p : station.ports())
        parts << QStringLiteral("port %1 (%2): %3")
                     .arg(p->number())
                     .arg(p->description(), p->state().text());
    return parts.join(QStringLiteral("; "));
}

void ServiceNotifier::ready(const Station &station)
{
    notify(QStringLiteral("READY=1\nSTATUS=") + portsStatus(station));
    // The connection ends with the station, so a replacement station needs its own ready call; a
    // second call for the same station would send each status twice.
    connect(&station, &Station::portStateChanged, this, [this, &station] {
        if (!stopping_)
            notify(QStringLiteral("STATUS=") + portsStatus(station));
    });
}

void ServiceNotifier::reloading()
{
    notify(QStringLiteral("RELOADING=1\nSTATUS=Reading the settings and objects again"));
}

void ServiceNotifier::reloaded()
{
    notify(QStringLiteral("READY=1"));
}

void ServiceNotifier::stopping()
{
    if (stopping_)
        return;
    stopping_ = true;
    notify(QStringLiteral("STOPPING=1\nSTATUS=Withdrawing the objects"));
}

void ServiceNotifier::notify(const QString &state)
{
#ifdef GUIDEPOST_HAVE_SYSTEMD
    // Zero means NOTIFY_SOCKET is unset, so a run outside systemd logs nothing; failures are
    // negative errno values.
    const int r = sd_notify(0, state.toUtf8().constData());
    if (r < 0)
        qCWarning(lcCore).noquote()
            << "Cannot tell the service manager" << state.section(u'\n', 0, 0) << "- error" << -r;
#else
    Q_UNUSED(state)
#endif
}

} // namespace guidepost
