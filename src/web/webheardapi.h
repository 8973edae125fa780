#pragma once
// The web console's stations heard: GET /api/heard with each station's last
// packet, port and KISS channel, packet count, last position with distance
// and bearing from the station, and what it asked and was answered.

namespace guidepost {

class History;
class Runtime;
class WebRoutes;

// GET /api/heard?hours=&limit=. The stations, their ports, channels, counts
// and positions are the station's own list (read on its thread); what they
// asked, what was answered and their last lines come from reader, the
// history's connection of the web's thread.
void addHeardRoutes(WebRoutes &routes, Runtime &runtime, History *writer, History *reader);

} // namespace guidepost
