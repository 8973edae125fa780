/*
 * Registers the routes that list, edit, import and export the info objects. Reads go through
 * stationPage, edits through change and the overlay file through upload, so the handlers run on
 * the station's thread and can use the store without a lock of their own. An edit's fields are
 * passed to WebObjects as text, and the WebEdit that comes back becomes the reply. The lambdas
 * hold core and objects by reference, so both must outlive the routes.
 */
#include "web/webobjectsapi.h"

#include "base/text.h"
#include "core/guidepostcore.h"
#include "web/webobjects.h"
#include "web/webreply.h"
#include "web/webroutes.h"

#include <QFileInfo>
#include <QHttpServer>
#include <QJsonArray>
#include <QUrlQuery>

namespace guidepost {

void addObjectsRoutes(WebRoutes &routes, GuidepostCore &core, WebObjects &objects)
{
    routes.stationPage(QStringLiteral("/api/objects"), [&core](const QUrlQuery &) {
        QJsonArray a;
        for (qint16 i = 0; i < core.store.count(); ++i) {
            const InfoObject &o = core.store.at(i);
            a.append(QJsonObject{{QStringLiteral("name"), o.name},
                                 {QStringLiteral("text"), o.text},
                                 {QStringLiteral("lat"), o.latText},
                                 {QStringLiteral("lon"), o.lonText}});
        }
        // The capacity and editorOpen go along with the list, so one answer gives the objects and
        // the state of the store at the same moment.
        return jsonReply({{QStringLiteral("objects"), a},
                          {QStringLiteral("capacity"), ObjectStore::capacity},
                          {QStringLiteral("editorOpen"), core.objectsEditorOpen()}});
    });
    routes.stationPage(QStringLiteral("/api/objects/export"), [&objects](const QUrlQuery &) {
        QHttpServerResponse resp("application/octet-stream", objects.exportOverlay());
        resp.setHeader("Content-Disposition", "attachment; filename=\"guidepost.pos\"");
        return resp;
    });

    // A missing key, or a value that is not a string, comes out as an empty QString; refusing it
    // is left to WebObjects.
    auto text = [](const QJsonObject &o, const char *key) {
        return o.value(QLatin1String(key)).toString();
    };
    routes.change(QStringLiteral("/api/objects/add"), [&objects, text](const QJsonObject &b) {
        return editReply(
            objects.add(text(b, "lat"), text(b, "lon"), text(b, "name"), text(b, "text")));
    });
    routes.change(QStringLiteral("/api/objects/rename"), [&objects, text](const QJsonObject &b) {
        return editReply(objects.rename(text(b, "name"), text(b, "newName")));
    });
    routes.change(QStringLiteral("/api/objects/text"), [&objects, text](const QJsonObject &b) {
        return editReply(objects.setText(text(b, "name"), text(b, "text")));
    });
    routes.change(QStringLiteral("/api/objects/delete"), [&objects, text](const QJsonObject &b) {
        return editReply(objects.remove(text(b, "name")));
    });
    // The overlay file is the body itself, not JSON; its name comes in the query.
    routes.upload(QStringLiteral("/api/objects/import"), [&objects](const QByteArray &body,
                                                                    const QUrlQuery &query) {
        // Only the last part of the name is kept: "maps/trip.pos" becomes "trip.pos", and a name
        // ending in a slash becomes empty.
        QString name = QFileInfo(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded))
                           .fileName();
        // The name is only shown, so a bad one is replaced and does not fail the import; 255
        // characters still pass, 256 do not.
        if (name.isEmpty() || hasControlCharacters(name) || name.size() > 255)
            name = QStringLiteral("upload.pos");
        return editReply(objects.importOverlay(body, name));
    });
}

} // namespace guidepost
