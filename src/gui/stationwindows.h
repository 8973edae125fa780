#pragma once
// The station's part of the main window: its Station menu with Setup, the
// Traffic and Loopback windows, and the ports' state in the status strip.
// They follow the station when it opens afresh after a Setup.

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace guidepost {

class MainWindow;
class Runtime;
class Station;
class LoopbackWindow;
class TrafficWindow;

class StationWindowSet : public QObject
{
    Q_OBJECT
public:
    // traffic: a Traffic window made before the station opened, so that it
    // holds the start-up transmission too; nullptr makes one.
    StationWindowSet(MainWindow &form, Station &station, TrafficWindow *traffic = nullptr);

    // Shows station from now on: the port states, the traffic, the loopback.
    void follow(Station &station);
    QMenu *menu() const { return menu_; }

private:
    void openLoopback();
    void showCounts();

    MainWindow &form_;
    Station *station_ = nullptr;
    QMenu *menu_ = nullptr;
    TrafficWindow *traffic_ = nullptr;
    QAction *showLoopback_ = nullptr;
    QPointer<LoopbackWindow> loopbackWindow_;
    QList<QMetaObject::Connection> connections_;
};

StationWindowSet *setUpStationWindows(MainWindow &form, Station &station,
                                      TrafficWindow *traffic = nullptr);

// The station's windows of the running program, following restarts.
void setUpStationWindows(MainWindow &form, Runtime &runtime, TrafficWindow *traffic);

} // namespace guidepost
