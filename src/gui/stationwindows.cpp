#include "gui/stationwindows.h"

#include "core/runtime.h"
#include "gui/loopbackwindow.h"
#include "gui/mainwindow.h"
#include "gui/stationsetup.h"
#include "gui/trafficwindow.h"
#include "station/ports/port.h"
#include "station/station.h"

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QTimer>

namespace guidepost {

void bringForward(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

StationWindowSet::StationWindowSet(MainWindow &form, Station &station, TrafficWindow *traffic)
    : QObject(&form)
    , form_(form)
    , traffic_(traffic)
{
    menu_ = new QMenu(QStringLiteral("S&tation"), &form);
    menu_->setObjectName(QStringLiteral("menuStation"));

    // The Traffic window keeps its lines from the start of the run, so it
    // exists from the beginning and is only shown on request.
    if (!traffic_)
        traffic_ = new TrafficWindow(station);
    traffic_->setParent(&form, Qt::Window);
    traffic_->setObjectName(QStringLiteral("trafficWindow"));
    QAction *showTraffic = menu_->addAction(QStringLiteral("&Traffic"));
    showTraffic->setObjectName(QStringLiteral("menuStationTraffic"));
    connect(showTraffic, &QAction::triggered, traffic_, [this] { bringForward(traffic_); });

    showLoopback_ = menu_->addAction(QStringLiteral("&Loopback (visiting station)"));
    showLoopback_->setObjectName(QStringLiteral("menuStationLoopback"));
    connect(showLoopback_, &QAction::triggered, this, &StationWindowSet::openLoopback);

    follow(station);
    // On the loopback port alone nobody else can talk to the station:
    // offer the visiting station's window straight away.
    if (station.loopback() && station.ports().size() == 1)
        QTimer::singleShot(0, this, &StationWindowSet::openLoopback);
    form.addTopMenu(menu_);
}

void StationWindowSet::follow(Station &station)
{
    for (const auto &c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
    station_ = &station;
    // The loopback window talks to the port of the station it was made for.
    if (loopbackWindow_)
        loopbackWindow_->close();
    form_.clearPortStates();
    for (StationPort *port : station.ports())
        form_.setPortState(port->number(), port->state(), port->description());
    connections_ << connect(&station, &Station::portStateChanged, &form_,
                            [this](int port, const PortState &state) {
                                for (StationPort *p : station_->ports())
                                    if (p->number() == port)
                                        form_.setPortState(port, state, p->description());
                            });
    // Closing the main window takes the road of the host closing: copies
    // the station still holds back go out before the withdrawals.
    connections_ << connect(&form_, &MainWindow::closing, &station,
                            [&station] { station.flushHeldBack(); });
    traffic_->setStation(station);
    showLoopback_->setEnabled(station.loopback() != nullptr);
}

void StationWindowSet::openLoopback()
{
    LoopbackPort *loopback = station_->loopback();
    if (!loopback)
        return;
    const bool fresh = !loopbackWindow_;
    if (fresh) {
        auto *w = new LoopbackWindow(*station_, *loopback);
        w->setObjectName(QStringLiteral("loopbackWindow"));
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setParent(&form_, w->windowFlags() | Qt::Window);
        loopbackWindow_ = w;
    }
    loopbackWindow_->show();
    // A new window opens in the bottom right corner, off the middle of the map.
    if (fresh) {
        if (QScreen *screen = form_.screen()) {
            QRect frame = loopbackWindow_->frameGeometry();
            frame.moveBottomRight(screen->availableGeometry().bottomRight() - QPoint(24, 48));
            loopbackWindow_->move(frame.topLeft());
        }
    }
    bringForward(loopbackWindow_);
}

StationWindowSet *setUpStationWindows(MainWindow &form, Station &station, TrafficWindow *traffic)
{
    return new StationWindowSet(form, station, traffic);
}

void setUpStationWindows(MainWindow &form, Runtime &runtime, TrafficWindow *traffic)
{
    StationWindowSet *windows = setUpStationWindows(form, runtime.station(), traffic);
    setUpStationSetup(form, runtime, windows->menu());
    QObject::connect(&runtime, &Runtime::stationRestarted, windows,
                     [windows, &runtime] { windows->follow(runtime.station()); });
}

} // namespace guidepost
