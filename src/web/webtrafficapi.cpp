#include "web/webtrafficapi.h"

#include "base/text.h"
#include "history/history.h"
#include "history/historyrecorder.h"
#include "web/webguard.h"
#include "web/webreply.h"

#include <QHttpServer>
#include <QJsonArray>
#include <QUrlQuery>

namespace guidepost {

using Status = QHttpServerResponder::StatusCode;

QJsonObject packetJson(const PacketRecord &r)
{
    return {
        {QStringLiteral("time"), r.time.toString(Qt::ISODate)},
        {QStringLiteral("port"), r.port},
        {QStringLiteral("direction"), r.transmitted ? QStringLiteral("TX") : QStringLiteral("RX")},
        {QStringLiteral("source"), r.source},
        {QStringLiteral("addressee"), r.addressee},
        {QStringLiteral("text"), r.text}};
}

void addTrafficRoutes(QHttpServer &s, const WebGuard &guard, const HistoryRecorder &recorder,
                      History *history)
{
    s.route(
        QStringLiteral("/api/traffic"), QHttpServerRequest::Method::Get,
        guard.page([&recorder, history](const QHttpServerRequest &r) {
            const QUrlQuery q = r.query();
            const QString call
                = q.queryItemValue(QStringLiteral("call"), QUrl::FullyDecoded).trimmed();
            if (call.size() > 12 || hasControlCharacters(call))
                return errorReply(Status::BadRequest,
                                  QStringLiteral("Not a callsign: %1").arg(call.left(20)));
            bool ok = false;
            int limit = q.queryItemValue(QStringLiteral("limit"), QUrl::FullyDecoded).toInt(&ok);
            if (!ok || limit <= 0)
                limit = 200;
            limit = std::min(limit, 1000);
            const QList<PacketRecord> rows = history && history->available()
                                                 ? history->recentPackets(limit, call)
                                                 : recorder.recent(limit, call);
            QJsonArray a;
            for (const PacketRecord &p : rows)
                a.append(packetJson(p));
            return jsonReply({{QStringLiteral("packets"), a},
                              {QStringLiteral("fromHistory"), history && history->available()}});
        }));
}

} // namespace guidepost
