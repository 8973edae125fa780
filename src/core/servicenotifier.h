#pragma once
// Tells the service manager how guidepostd is doing (sd_notify): ready once
// the ports are open, the ports' states as status, reloading and stopping,
// and the watchdog's keep-alive from the event loop, so a hung program is
// restarted. Does nothing when not started by systemd or built without
// libsystemd.

#include <QObject>
#include <QTimer>

namespace guidepost {

class Station;

class ServiceNotifier : public QObject
{
    Q_OBJECT
public:
    explicit ServiceNotifier(QObject *parent = nullptr);

    // True when built with libsystemd and a service manager listens.
    static bool available();
    // The watchdog's keep-alive interval, 0 when the unit sets no watchdog.
    int watchdogIntervalMs() const { return watchdog_.isActive() ? watchdog_.interval() : 0; }

    // The station's ports are open: READY=1 and, from now on, their states.
    void ready(const Station &station);
    void reloading();
    void reloaded();
    // The withdrawals begin (sent once).
    void stopping();

    // The status line: each port's number, description and state.
    static QString portsStatus(const Station &station);

private:
    void notify(const QString &state);
    QTimer watchdog_;
    bool stopping_ = false;
};

} // namespace guidepost
