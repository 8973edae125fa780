#pragma once
// The station's part of the main window: its Station menu with the Traffic
// and Loopback windows, and the ports' state in the status strip.

namespace guidepost {

class Form1;
class Station;

void setUpStationWindows(Form1 &form, Station &station);

} // namespace guidepost
