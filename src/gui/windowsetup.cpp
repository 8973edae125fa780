#include "gui/windowsetup.h"

#include "gui/frmsplash.h"
#include "gui/form6.h"
#include "gui/mapview.h"
#include "gui/form2.h"
#include "gui/form4.h"
#include "gui/form1.h"
#include "core/runtime.h"
#include "gui/stationwindows.h"

namespace guidepost {

void setUpWindows(Form1 &form, Runtime &runtime, TrafficWindow *traffic)
{
    MapView *map = setUpMapView(form);
    setUpObjectsEditor(form, [map] { map->grabUIView32Image(); });
    setUpOverlayMenus(form);
    setUpSetupDialog(form);
    setUpAboutBox(form);
    setUpStationWindows(form, runtime, traffic);
}

} // namespace guidepost
