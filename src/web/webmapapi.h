#pragma once
// The web console's Map page: the station's map image, where the info
// objects stand on it and what the pointer is over, in the units of the
// picture the browser shows, with the map window's calibration; and a new
// object placed where the map was clicked.

#include <QString>

namespace guidepost {

class Runtime;
class WebRoutes;
class WebObjects;

// GET /api/map/image, GET /api/map?w=&h=, GET /api/map/pointer?x=&y=&w=&h=
// and POST /api/map/place. /api/map gives the map's edges, the station's
// and the objects' positions in degrees as well, and tiles, the tile URL
// template (empty: none).
void addMapRoutes(WebRoutes &routes, Runtime &runtime, WebObjects &objects,
                  const QString &tiles = QString());

} // namespace guidepost
