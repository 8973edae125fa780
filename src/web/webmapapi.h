#pragma once
// The web console's Map page: the station's map image, where the info
// objects stand on it and what the pointer is over, in the units of the
// picture the browser shows, with the map window's calibration; and a new
// object placed where the map was clicked.

namespace guidepost {

class Runtime;
class WebRoutes;
class WebObjects;

// GET /api/map/image, GET /api/map?w=&h=, GET /api/map/pointer?x=&y=&w=&h=
// and POST /api/map/place
void addMapRoutes(WebRoutes &routes, Runtime &runtime, WebObjects &objects);

} // namespace guidepost
