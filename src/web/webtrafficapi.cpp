#include "web/webtrafficapi.h"

#include "base/text.h"
#include "history/history.h"
#include "history/historyrecorder.h"
#include "web/webreply.h"
#include "web/webroutes.h"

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

bool writeHistoryNow(WebRoutes &routes, History *writer, History *reader)
{
    if (!writer || writer == reader)
        return true;
    return routes.station()
        .call([writer] {
            writer->flush();
            return true;
        })
        .has_value();
}

void addTrafficRoutes(WebRoutes &routes, const HistoryRecorder &recorder, History *writer,
                      History *history)
{
    routes.page(QStringLiteral("/api/traffic"), [&routes, &recorder, writer,
                                                 history](const QHttpServerRequest &r) {
        const QUrlQuery q = r.query();
        const QString call = q.queryItemValue(QStringLiteral("call"), QUrl::FullyDecoded).trimmed();
        if (call.size() > 12 || hasControlCharacters(call))
            return errorReply(Status::BadRequest,
                              QStringLiteral("Not a callsign: %1").arg(call.left(20)));
        bool ok = false;
        int limit = q.queryItemValue(QStringLiteral("limit"), QUrl::FullyDecoded).toInt(&ok);
        if (!ok || limit <= 0)
            limit = 200;
        limit = std::min(limit, 1000);
        const bool fromHistory = history && history->available();
        // The recorder's packets are the station's.
        QList<PacketRecord> rows;
        if (fromHistory && !writeHistoryNow(routes, writer, history))
            return WebRoutes::stationBusy();
        if (fromHistory)
            rows = history->recentPackets(limit, call);
        else if (auto recent = routes.station().call(
                     [&recorder, limit, call] { return recorder.recent(limit, call); }))
            rows = *recent;
        else
            return WebRoutes::stationBusy();
        QJsonArray a;
        for (const PacketRecord &p : rows)
            a.append(packetJson(p));
        return jsonReply(
            {{QStringLiteral("packets"), a}, {QStringLiteral("fromHistory"), fromHistory}});
    });
}

} // namespace guidepost
