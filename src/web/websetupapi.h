#pragma once
// The web console's Setup page: the information point's settings
// (guidepost.ini, as the Setup window edits them) and the station's (as
// Station > Setup edits them), shown and changed with the windows' checks;
// secrets are only said to be set, never shown.

#include <QString>

namespace guidepost {

class Runtime;
class WebRoutes;
struct HttpSettings;

// GET /api/setup, POST /api/setup and POST /api/setup/station
// inForce: the address the console listens on (the command line's --http
// may differ from the saved one), once it listens.
void addSetupRoutes(WebRoutes &routes, Runtime &runtime, const HttpSettings &settings,
                    const QString &inForce);

} // namespace guidepost
