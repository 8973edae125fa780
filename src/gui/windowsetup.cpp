#include "gui/windowsetup.h"

#include "core/runtime.h"
#include "gui/aboutbox.h"
#include "gui/mainwindow.h"
#include "gui/mapview.h"
#include "gui/objectseditorwindow.h"
#include "gui/overlayimportdialog.h"
#include "gui/setupdialog.h"
#include "gui/stationwindows.h"

namespace guidepost {

void setUpWindows(MainWindow &form, Runtime &runtime, TrafficWindow *traffic)
{
    MapView *map = setUpMapView(form);
    setUpObjectsEditor(form, [map] { map->grabUIView32Image(); });
    setUpOverlayMenus(form);
    setUpSetupDialog(form);
    setUpAboutBox(form);
    setUpStationWindows(form, runtime, traffic);
}

} // namespace guidepost
