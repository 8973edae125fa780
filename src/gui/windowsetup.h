#pragma once
// Puts every module's windows into the main window: the map view, the menu
// items and tool buttons of the other windows, the station's windows.

namespace guidepost {

class Form1;
class Runtime;

// Each module that has windows adds one call here.
void setUpWindows(Form1 &form, Runtime &runtime);

} // namespace guidepost
