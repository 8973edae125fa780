#include "web/webobjectsapi.h"

#include "base/text.h"
#include "core/guidepostcore.h"
#include "web/webguard.h"
#include "web/webobjects.h"
#include "web/webreply.h"

#include <QFileInfo>
#include <QHttpServer>
#include <QJsonArray>
#include <QUrlQuery>

namespace guidepost {

using Method = QHttpServerRequest::Method;

void addObjectsRoutes(QHttpServer &s, const WebGuard &guard, GuidepostCore &core,
                      WebObjects &objects)
{
    s.route(QStringLiteral("/api/objects"), Method::Get,
            guard.page([&core](const QHttpServerRequest &) {
                QJsonArray a;
                for (qint16 i = 0; i < core.store.count(); ++i) {
                    const InfoObject &o = core.store.at(i);
                    a.append(QJsonObject{{QStringLiteral("name"), o.name},
                                         {QStringLiteral("text"), o.text},
                                         {QStringLiteral("lat"), o.latText},
                                         {QStringLiteral("lon"), o.lonText}});
                }
                return jsonReply({{QStringLiteral("objects"), a},
                                  {QStringLiteral("capacity"), ObjectStore::capacity},
                                  {QStringLiteral("editorOpen"), core.objectsEditorOpen()}});
            }));
    s.route(QStringLiteral("/api/objects/export"), Method::Get,
            guard.page([&objects](const QHttpServerRequest &) {
                QHttpServerResponse resp("application/octet-stream", objects.exportOverlay());
                resp.setHeader("Content-Disposition", "attachment; filename=\"guidepost.pos\"");
                return resp;
            }));

    auto text = [](const QJsonObject &o, const char *key) {
        return o.value(QLatin1String(key)).toString();
    };
    s.route(QStringLiteral("/api/objects/add"), Method::Post,
            guard.change([&objects, text](const QJsonObject &b) {
                return editReply(
                    objects.add(text(b, "lat"), text(b, "lon"), text(b, "name"), text(b, "text")));
            }));
    s.route(QStringLiteral("/api/objects/rename"), Method::Post,
            guard.change([&objects, text](const QJsonObject &b) {
                return editReply(objects.rename(text(b, "name"), text(b, "newName")));
            }));
    s.route(QStringLiteral("/api/objects/text"), Method::Post,
            guard.change([&objects, text](const QJsonObject &b) {
                return editReply(objects.setText(text(b, "name"), text(b, "text")));
            }));
    s.route(QStringLiteral("/api/objects/delete"), Method::Post,
            guard.change([&objects, text](const QJsonObject &b) {
                return editReply(objects.remove(text(b, "name")));
            }));
    // The overlay file is the body itself, not JSON; its name comes in the query.
    s.route(QStringLiteral("/api/objects/import"), Method::Post,
            [&guard, &objects](const QHttpServerRequest &r) {
                if (auto refusal = guard.refuse(r, true))
                    return std::move(*refusal);
                QString name = QFileInfo(r.query().queryItemValue(QStringLiteral("name"),
                                                                  QUrl::FullyDecoded))
                                   .fileName();
                if (name.isEmpty() || hasControlCharacters(name) || name.size() > 255)
                    name = QStringLiteral("upload.pos");
                return editReply(objects.importOverlay(r.body(), name));
            });
}

} // namespace guidepost
