/*
 * Builds the map view first, since its pointer serves the home position and the objects editor,
 * then lets each other module attach itself to the same main window.
 */
#include "gui/windowsetup.h"

#include "core/runtime.h"
#include "gui/aboutbox.h"
#include "gui/mainwindow.h"
#include "gui/mapview.h"
#include "gui/objectseditorwindow.h"
#include "gui/overlayimportdialog.h"
#include "gui/setupdialog.h"
#include "gui/stationwindows.h"
#include "station/common/stationsettings.h"
#include "station/station.h"

namespace guidepost {

void setUpWindows(MainWindow &form, Runtime &runtime, TrafficWindow *traffic)
{
    MapView *map = setUpMapView(form);
    // The map opens on the station's own position.
    const StationSettings &station = runtime.station().settings();
    map->setHomePosition(station.latitude, station.longitude);
    // The lambda copies the pointer, not the view, so the map must still exist whenever the
    // callback runs.
    setUpObjectsEditor(form, [map] { map->grabUIView32Image(); });
    setUpOverlayMenus(form);
    setUpSetupDialog(form);
    setUpAboutBox(form);
    // traffic is null when the caller leaves it out, and is passed on as it is.
    setUpStationWindows(form, runtime, traffic);
}

} // namespace guidepost
