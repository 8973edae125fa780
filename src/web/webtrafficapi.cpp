/*
 * Serves the packets heard and sent as JSON, filtered by callsign and packet type and cut to a
 * limit. With a usable history the handler has pending rows written, then reads back page by page
 * on its own connection; otherwise it asks the station's thread for the recorder's recent packets.
 * Either way each packet is decoded once, for the type filter and the reply alike. The forced
 * write is shared with the statistics pages, which need the same up-to-date rows.
 */
#include "web/webtrafficapi.h"

#include "base/text.h"
#include "history/history.h"
#include "history/historyreads.h"
#include "history/historyrecorder.h"
#include "web/webdecode.h"
#include "web/webreply.h"
#include "web/webroutes.h"

#include <QHttpServer>
#include <QJsonArray>
#include <QUrlQuery>

namespace guidepost {

using Status = QHttpServerResponder::StatusCode;

QJsonObject packetJson(const PacketRecord &r)
{
    return packetJson(r, decodeLine(r.text));
}

// Takes the decoded packet as an argument so that a caller who has decoded the line already, as
// the type filter does, need not do it twice.
QJsonObject packetJson(const PacketRecord &r, const DecodedPacket &d)
{
    QJsonObject o{
        {QStringLiteral("time"), r.time.toString(Qt::ISODate)},
        {QStringLiteral("port"), r.port},
        {QStringLiteral("direction"), r.transmitted ? QStringLiteral("TX") : QStringLiteral("RX")},
        {QStringLiteral("source"), r.source},
        {QStringLiteral("addressee"), r.addressee},
        {QStringLiteral("text"), r.text},
        {QStringLiteral("type"), d.type},
        {QStringLiteral("from"), d.from},
        {QStringLiteral("to"), d.to},
        {QStringLiteral("name"), d.name},
        {QStringLiteral("comment"), d.text},
        {QStringLiteral("number"), d.number}};
    // A position goes out only when complete; otherwise both keys are missing, so 0 is never shown
    // for an unknown coordinate.
    if (d.lat && d.lon) {
        o.insert(QStringLiteral("lat"), *d.lat);
        o.insert(QStringLiteral("lon"), *d.lon);
    }
    return o;
}

bool writeHistoryNow(WebRoutes &routes, History *writer, History *reader)
{
    // With no writer, or with one connection for both, there is nothing to bring across and the
    // station is not disturbed.
    if (!writer || writer == reader)
        return true;
    // The lambda returns a value only because the gate wraps the result in an optional, which
    // cannot hold void. An empty optional means that the flush was not seen to finish in time or
    // that the console is stopping.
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
        const QString type = q.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded);
        if (!type.isEmpty() && !isPacketType(type))
            return errorReply(Status::BadRequest,
                              QStringLiteral("Not a packet type: %1").arg(type.left(20)));
        bool ok = false;
        // A limit that is missing, not a number, zero or negative becomes 200, and a larger one is
        // cut to 1000: "abc" gives 200, 5000 gives 1000.
        int limit = q.queryItemValue(QStringLiteral("limit"), QUrl::FullyDecoded).toInt(&ok);
        if (!ok || limit <= 0)
            limit = 200;
        limit = std::min(limit, 1000);
        const qint64 before
            = q.queryItemValue(QStringLiteral("before"), QUrl::FullyDecoded).toLongLong();
        QJsonArray a;
        // Returns whether the packet was kept. Packets are offered from the newest back and put in
        // front, so the reply runs from oldest to newest.
        auto take = [&](const PacketRecord &p) {
            const DecodedPacket d = decodeLine(p.text);
            if (!type.isEmpty() && d.type != type)
                return false;
            a.prepend(packetJson(p, d));
            return true;
        };
        // The recorder filters by call itself; the type is checked here. The lambda holds its own
        // copy of call because it may still be running after the wait has run out and this request
        // has returned.
        if (!history || !history->available()) {
            // The recorder's packets are the station's.
            const auto rows = routes.station().call(
                [&recorder, call] { return recorder.recent(HistoryRecorder::recentKept, call); });
            if (!rows)
                return WebRoutes::stationBusy();
            for (auto it = rows->crbegin(); it != rows->crend() && a.size() < limit; ++it)
                take(*it);
            return jsonReply({{QStringLiteral("packets"), a},
                              {QStringLiteral("fromHistory"), false},
                              {QStringLiteral("next"), 0}});
        }
        if (!writeHistoryNow(routes, writer, history))
            return WebRoutes::stationBusy();
        // Back through the history a page at a time until enough match;
        // "next" is where the following page starts (0: nothing older).
        constexpr int page = 500, scanned = 20'000;
        qint64 cursor = before;
        int seen = 0;
        bool more = true;
        // Bounds the work for a rare type: at most 20,000 rows, or 40 pages of 500, are looked at
        // for one request. The reply may then hold fewer packets than the limit, even none, with
        // "next" still set so that the page can go on from there.
        while (a.size() < limit && seen < scanned && more) {
            const QList<PacketRow> rows = packetsBefore(*history, cursor, page, call);
            // A short page means the history has no older rows: 500 rows say go on, 499 say stop.
            more = rows.size() == page;
            for (const PacketRow &row : rows) {
                ++seen;
                // Moves past rows the type filter drops as well, or the next request would go
                // through them again.
                cursor = row.id;
                if (take(row.record) && a.size() >= limit) {
                    // The limit was reached inside the page, so rows may be left even when the
                    // page was short; "next" then becomes the id of the last packet taken.
                    more = true;
                    break;
                }
            }
        }
        return jsonReply({{QStringLiteral("packets"), a},
                          {QStringLiteral("fromHistory"), true},
                          {QStringLiteral("next"), more ? cursor : 0}});
    });
}

} // namespace guidepost
