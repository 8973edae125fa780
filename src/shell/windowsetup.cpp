/*
 * Runs the set-up functions of the program's windows in a fixed order on one Form1; only the
 * station windows also receive the runtime's station.
 */
#include "shell/windowsetup.h"

#include "about/frmsplash.h"
#include "config/form6.h"
#include "map/mapview.h"
#include "objects/form2.h"
#include "overlay/form4.h"
#include "shell/form1.h"
#include "shell/runtime.h"
#include "station/stationwindows.h"

namespace guidepost {

void setUpWindows(Form1 &form, Runtime &runtime)
{
    setUpMapView(form);
    setUpObjectsEditor(form);
    setUpOverlayMenus(form);
    setUpSetupDialog(form);
    setUpAboutBox(form);
    setUpStationWindows(form, runtime.station());
}

} // namespace guidepost
