#pragma once
// Puts every module's windows into the main window: the map view, the menu
// items and tool buttons of the other windows, the station's windows.

namespace guidepost {

class MainWindow;
class Runtime;
class TrafficWindow;

// Each module that has windows adds one call here. traffic: the Traffic
// window made before the station opened.
void setUpWindows(MainWindow &form, Runtime &runtime, TrafficWindow *traffic = nullptr);

} // namespace guidepost
