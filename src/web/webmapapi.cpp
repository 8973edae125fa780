/*
 * Serves the station's map to the browser: the picture, the objects placed on it, the coordinates
 * under the pointer, and the placing of an object by a click. Nothing is kept between requests;
 * each one that needs coordinates sends the size of its picture, and calibratedMap builds a fresh
 * MapState in those units from the map's file. The image and pointer routes fetch only the file's
 * name from the station, through mapFile, while the other two handlers use the runtime directly.
 * An uncalibrated map can be shown, but nothing can be placed on it.
 */
#include "web/webmapapi.h"

#include "core/guidepostcore.h"
#include "core/runtime.h"
#include "map/calibration.h"
#include "map/positions.h"
#include "map/projection.h"
#include "station/codec/aprs.h"
#include "station/common/stationsettings.h"
#include "station/station.h"
#include "station/stationmap.h"
#include "web/webobjects.h"
#include "web/webreply.h"
#include "web/webroutes.h"

#include <QFileInfo>
#include <QHttpServer>
#include <QJsonArray>
#include <QUrlQuery>

namespace guidepost {

namespace {

using Status = QHttpServerResponder::StatusCode;

// What the map window draws: a ring of this radius in picture units.
constexpr double ringRadius = 20.0;

// Reads the station's live state, so a handler on the web's thread must go through addMapRoutes'
// mapFile instead. Empty when the station has no map.
QString mapFileOf(Runtime &runtime)
{
    Station &station = runtime.station();
    return station.map() ? station.map()->mapFile() : QString();
}

// A map calibrated for an image of w x h pixels, the units the page works in.
MapState calibratedMap(const QString &mapFile, int w, int h, bool *calibrated)
{
    MapState m;
    *calibrated = loadMapInfo(m, mapFile);
    // Set after loading, so that the page's size holds whatever the file gave, and before
    // computeMapScale, which works from the finished state. Keep this order, or positions would
    // not be in the page's pixels.
    m.mapExtentX = float(w);
    m.mapExtentY = float(h);
    computeMapScale(m);
    return m;
}

// Zero would leave a picture without extent to scale by; 1 and 100000 pass, 0 and 100001 do not.
bool sizeInBounds(int w, int h)
{
    return w > 0 && h > 0 && w <= 100000 && h <= 100000;
}

// w and h are written even when the result is false (0 for text that is no number), so callers
// must test the result before using them.
bool readSize(const QUrlQuery &q, int &w, int &h)
{
    bool okW = false, okH = false;
    w = q.queryItemValue(QStringLiteral("w"), QUrl::FullyDecoded).toInt(&okW);
    h = q.queryItemValue(QStringLiteral("h"), QUrl::FullyDecoded).toInt(&okH);
    return okW && okH && sizeInBounds(w, h);
}

} // namespace

void addMapRoutes(WebRoutes &routes, Runtime &runtime, WebObjects &objects, const QString &tiles)
{
    // The map's file is named by the station; it is read on the web's thread.
    auto mapFile = [&routes, &runtime] {
        // The result has three cases: no value when the station did not answer, an empty name when
        // it has no map, or the file's path.
        return routes.station().call([&runtime] { return mapFileOf(runtime); });
    };
    routes.page(QStringLiteral("/api/map/image"), [mapFile](const QHttpServerRequest &) {
        const std::optional<QString> named = mapFile();
        if (!named)
            return WebRoutes::stationBusy();
        const QString file = *named;
        // The name comes from the station and the file may be gone by now; both cases are answered
        // as not found, unlike the busy reply above.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return errorReply(Status::NotFound, QStringLiteral("The station has no map"));
        return QHttpServerResponse::fromFile(file);
    });
    routes.stationPage(QStringLiteral("/api/map"), [&runtime, tiles](const QUrlQuery &query) {
        // The size is required even if only the list of objects is wanted, because x and y below
        // are in the pixels of that picture.
        int w = 0, h = 0;
        if (!readSize(query, w, h))
            return errorReply(Status::BadRequest,
                              QStringLiteral("The map's size (w, h) is missing"));
        bool calibrated = false;
        const MapState m = calibratedMap(mapFileOf(runtime), w, h, &calibrated);
        const ObjectStore &store = runtime.core().store;
        QJsonArray a;
        for (qint16 i = 0; i < store.count(); ++i) {
            const InfoObject &o = store.at(i);
            // Objects whose position text cannot be projected are left out of the list, so it may
            // be shorter than the store.
            if (const auto at = projectObject(m, o.latText, o.lonText)) {
                // Read as the projection reads it.
                float lat = 0, lon = 0;
                // The flag is true for latitude and false for longitude; swapping them would read
                // the text in the wrong format. The results are ignored, since the projection has
                // already accepted the same texts.
                fixedWidthToDecimal(o.latText, true, lat);
                fixedWidthToDecimal(o.lonText, false, lon);
                a.append(QJsonObject{{QStringLiteral("name"), o.name},
                                     {QStringLiteral("text"), o.text},
                                     {QStringLiteral("x"), at->x()},
                                     {QStringLiteral("y"), at->y()},
                                     {QStringLiteral("lat"), double(lat)},
                                     {QStringLiteral("lon"), double(lon)}});
            }
        }
        const StationSettings &settings = runtime.station().settings();
        QJsonObject station{{QStringLiteral("callsign"), settings.callsign}};
        const auto lat = aprs::parseLatitude(settings.latitude);
        const auto lon = aprs::parseLongitude(settings.longitude);
        // Both or neither: a station with only one readable coordinate is sent with its callsign
        // alone.
        if (lat && lon) {
            station.insert(QStringLiteral("lat"), *lat);
            station.insert(QStringLiteral("lon"), *lon);
        }
        // The edges and the calibrated flag are sent even when loading failed, so the page has to
        // look at calibrated before it relies on them.
        return jsonReply({{QStringLiteral("title"), m.mapTitle},
                          {QStringLiteral("calibrated"), calibrated},
                          {QStringLiteral("ringRadius"), ringRadius},
                          {QStringLiteral("north"), double(m.topLat)},
                          {QStringLiteral("south"), double(m.bottomLat)},
                          {QStringLiteral("west"), double(m.leftLon)},
                          {QStringLiteral("east"), double(m.rightLon)},
                          {QStringLiteral("station"), station},
                          {QStringLiteral("tiles"), tiles},
                          {QStringLiteral("objects"), a}});
    });
    routes.page(QStringLiteral("/api/map/pointer"), [mapFile](const QHttpServerRequest &r) {
        const QUrlQuery q = r.query();
        int w = 0, h = 0;
        bool okX = false, okY = false;
        const float x = q.queryItemValue(QStringLiteral("x"), QUrl::FullyDecoded).toFloat(&okX);
        const float y = q.queryItemValue(QStringLiteral("y"), QUrl::FullyDecoded).toFloat(&okY);
        // x and y are checked through their flags, not their values, as 0 is a valid position at
        // the picture's edge.
        if (!readSize(q, w, h) || !okX || !okY)
            return errorReply(Status::BadRequest, QStringLiteral("x, y, w and h are needed"));
        const std::optional<QString> file = mapFile();
        if (!file)
            return WebRoutes::stationBusy();
        bool calibrated = false;
        const MapState m = calibratedMap(*file, w, h, &calibrated);
        // The calibrated flag is not consulted here; the readout is made from the MapState as it
        // stands, and its texts are passed on unchanged.
        const PointerReadout p = pointerReadout(m, x, y);
        return jsonReply({{QStringLiteral("caption"), p.caption},
                          {QStringLiteral("lat"), p.pointerLatText},
                          {QStringLiteral("lon"), p.pointerLonText}});
    });
    routes.change(QStringLiteral("/api/map/place"), [&runtime, &objects](const QJsonObject &b) {
        const int w = b.value(QStringLiteral("w")).toInt();
        const int h = b.value(QStringLiteral("h")).toInt();
        // toInt gives 0 for a missing, non-numeric or fractional w or h, which sizeInBounds
        // rejects. For x and y a default of 0 would pass as a real point, so their type is tested
        // instead.
        if (!sizeInBounds(w, h) || !b.value(QStringLiteral("x")).isDouble()
            || !b.value(QStringLiteral("y")).isDouble())
            return errorReply(Status::BadRequest, QStringLiteral("x, y, w and h are needed"));
        bool calibrated = false;
        const MapState m = calibratedMap(mapFileOf(runtime), w, h, &calibrated);
        // Without a calibration the click could not be turned into a latitude and longitude, so
        // nothing is stored.
        if (!calibrated)
            return errorReply(Status::BadRequest,
                              QStringLiteral("Problem Loading Map Information"));
        // m must be built with the same w and h that x and y were measured in: a click at 400 of
        // 800 pixels is the middle, at 400 of 1600 only a quarter across.
        return editReply(objects.place(m, float(b.value(QStringLiteral("x")).toDouble()),
                                       float(b.value(QStringLiteral("y")).toDouble()),
                                       b.value(QStringLiteral("name")).toString(),
                                       b.value(QStringLiteral("text")).toString()));
    });
}

} // namespace guidepost
