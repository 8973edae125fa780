#include "gui/stationwindows.h"

#include "core/runtime.h"
#include "gui/loopbackwindow.h"
#include "gui/mainwindow.h"
#include "gui/stationsetup.h"
#include "gui/trafficwindow.h"
#include "gui/windowplacement.h"
#include "station/ports/port.h"
#include "station/station.h"

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QTimer>

namespace guidepost {

namespace {

// The station's windows stay above the main window rather than drop
// behind it at every click on the map: a dialog's frame is transient for
// its parent. (As Qt::Tool windows on X11 the main window let the first
// close request, SIGTERM's, pass without closing.)
constexpr Qt::WindowFlags toolWindowFlags = Qt::Dialog | Qt::WindowTitleHint
                                            | Qt::WindowCloseButtonHint
                                            | Qt::WindowMinMaxButtonsHint;

} // namespace

StationWindowSet::StationWindowSet(MainWindow &form, Station &station, TrafficWindow *traffic)
    : QObject(&form)
    , form_(form)
    , traffic_(traffic)
{
    menu_ = new QMenu(tr("S&tation"), &form);
    menu_->setObjectName(QStringLiteral("menuStation"));

    // The Traffic window keeps its lines from the start of the run, so it
    // exists from the beginning and is only shown on request.
    if (!traffic_)
        traffic_ = new TrafficWindow(station);
    traffic_->setParent(&form, toolWindowFlags);
    traffic_->setObjectName(QStringLiteral("trafficWindow"));
    QAction *showTraffic = menu_->addAction(tr("&Traffic"));
    showTraffic->setObjectName(QStringLiteral("menuStationTraffic"));
    connect(showTraffic, &QAction::triggered, traffic_, [this] { bringForward(traffic_); });

    showLoopback_ = menu_->addAction(tr("&Loopback (visiting station)"));
    showLoopback_->setObjectName(QStringLiteral("menuStationLoopback"));
    connect(showLoopback_, &QAction::triggered, this, &StationWindowSet::openLoopback);

    // The status strip's counts change with the traffic and the timers.
    auto *counts = new QTimer(this);
    counts->setInterval(1000);
    connect(counts, &QTimer::timeout, this, &StationWindowSet::showCounts);
    counts->start();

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
    // The loopback window keeps its lines and talks to the new station's
    // port; without one it has nobody to talk to.
    if (loopbackWindow_) {
        if (LoopbackPort *loopback = station.loopback())
            loopbackWindow_->setStation(station, *loopback);
        else
            loopbackWindow_->close();
    }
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
    showCounts();
}

void StationWindowSet::showCounts()
{
    form_.setStationCounts(int(station_->objectsOnAir().size()),
                           int(station_->waitingMessages().size()));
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
        w->setParent(&form_, toolWindowFlags);
        loopbackWindow_ = w;
    }
    // A new window opens in the bottom right corner, off the middle of the
    // map, and leaves most of a small screen to the map.
    if (fresh) {
        if (QScreen *screen = form_.screen()) {
            const QSize room = screen->availableGeometry().size() * 2 / 3;
            loopbackWindow_->resize(loopbackWindow_->size().boundedTo(room).expandedTo(
                loopbackWindow_->minimumSizeHint()));
        }
    }
    loopbackWindow_->show();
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
