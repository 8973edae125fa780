#include "gui/stationwindows.h"

#include "gui/form1.h"
#include "gui/loopbackwindow.h"
#include "station/port.h"
#include "station/station.h"
#include "gui/trafficwindow.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace guidepost {

namespace {

// Opens the window made by make, or brings the open one forward.
template<typename Make>
void showOrRaise(QPointer<QWidget> &window, Form1 &form, Make make)
{
    const bool fresh = !window;
    if (fresh) {
        window = make();
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowFlag(Qt::Window);
        window->setParent(&form, window->windowFlags());
    }
    window->show();
    // A new window opens in the bottom right corner, off the middle of the map.
    if (fresh) {
        if (QScreen *screen = form.screen()) {
            QRect frame = window->frameGeometry();
            frame.moveBottomRight(screen->availableGeometry().bottomRight() - QPoint(24, 48));
            window->move(frame.topLeft());
        }
    }
    window->raise();
    window->activateWindow();
}

} // namespace

void setUpStationWindows(Form1 &form, Station &station)
{
    for (StationPort *port : station.ports())
        form.setPortState(port->number(), port->state());
    QObject::connect(&station, &Station::portStateChanged, &form, &Form1::setPortState);
    // Closing the main window takes the road of the host closing: copies
    // the station still holds back go out before the withdrawals.
    QObject::connect(&form, &Form1::closing, &station, [&station] { station.flushHeldBack(); });

    auto *menu = new QMenu(QStringLiteral("S&tation"), &form);
    menu->setObjectName(QStringLiteral("menuStation"));

    // The Traffic window keeps its lines from the start of the run, so it
    // exists from the beginning and is only shown on request.
    auto *traffic = new TrafficWindow(station, &form);
    traffic->setObjectName(QStringLiteral("trafficWindow"));
    traffic->setWindowFlag(Qt::Window);
    QAction *showTraffic = menu->addAction(QStringLiteral("&Traffic"));
    showTraffic->setObjectName(QStringLiteral("menuStationTraffic"));
    QObject::connect(showTraffic, &QAction::triggered, traffic, [traffic] {
        traffic->show();
        traffic->raise();
        traffic->activateWindow();
    });

    if (LoopbackPort *loopback = station.loopback()) {
        auto window = std::make_shared<QPointer<QWidget>>();
        auto open = [&form, &station, loopback, window] {
            showOrRaise(*window, form, [&] {
                auto *w = new LoopbackWindow(station, *loopback);
                w->setObjectName(QStringLiteral("loopbackWindow"));
                return w;
            });
        };
        QAction *showLoopback = menu->addAction(QStringLiteral("&Loopback (visiting station)"));
        showLoopback->setObjectName(QStringLiteral("menuStationLoopback"));
        QObject::connect(showLoopback, &QAction::triggered, &form, open);
        // On the loopback port alone nobody else can talk to the station:
        // offer the visiting station's window straight away.
        if (station.ports().size() == 1)
            QTimer::singleShot(0, &form, open);
    }
    form.addTopMenu(menu);
}

} // namespace guidepost
