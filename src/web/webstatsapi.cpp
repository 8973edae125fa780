/*
 * Answers the web console's two statistics requests with JSON built from counts in the history.
 * Both handlers keep one order: check that the reading history can be used, have the station write
 * out the rows it still holds, then run the queries. A history that is absent or unavailable gives
 * a normal reply with "available" false, while a station that does not respond gives the busy
 * reply. The small lambdas in each handler only turn the query results into JSON arrays.
 */
#include "web/webstatsapi.h"

#include "history/history.h"
#include "history/historyreads.h"
#include "web/webreply.h"
#include "web/webroutes.h"
#include "web/webtrafficapi.h"

#include <QHttpServer>
#include <QJsonArray>

namespace guidepost {

void addStatisticsRoutes(WebRoutes &routes, History *writer, History *history)
{
    // The handler keeps a reference to routes and bare pointers to both histories, so these must
    // live as long as the route can be called.
    routes.page(
        QStringLiteral("/api/statistics"), [&routes, writer, history](const QHttpServerRequest &) {
            // One instant serves all the queries, so the 24-hour and 30-day figures are measured
            // back from the same moment, which the page also gets as "now".
            const QDateTime now = QDateTime::currentDateTimeUtc();
            auto ints = [](const QList<int> &l) {
                QJsonArray a;
                for (int v : l)
                    a.append(v);
                return a;
            };
            // An array of small objects keeps the order the query gave; one object keyed by
            // command would come out sorted by key.
            auto perCommand = [](const QList<QPair<QString, int>> &l) {
                QJsonArray a;
                for (const auto &p : l)
                    a.append(QJsonObject{{QStringLiteral("command"), p.first},
                                         {QStringLiteral("count"), p.second}});
                return a;
            };
            // Checked before the station is asked for anything, so a console without a history
            // costs no wait. A null history has no problem text of its own and gets a fixed one.
            if (!history || !history->available())
                return jsonReply({{QStringLiteral("available"), false},
                                  {QStringLiteral("problem"),
                                   history ? history->problem() : QStringLiteral("No history")}});
            // Without this the counts would lack the rows the writer has not yet written.
            if (!writeHistoryNow(routes, writer, history))
                return WebRoutes::stationBusy();
            return jsonReply(
                {{QStringLiteral("available"), true},
                 {QStringLiteral("now"), now.toString(Qt::ISODate)},
                 {QStringLiteral("perHour"), ints(history->queriesPerHour(now))},
                 {QStringLiteral("perDay"), ints(history->queriesPerDay(now))},
                 {QStringLiteral("commands24h"),
                  perCommand(history->queriesPerCommand(now.addDays(-1)))},
                 {QStringLiteral("commands30d"),
                  perCommand(history->queriesPerCommand(now.addDays(-30)))},
                 {QStringLiteral("stations24h"), history->stationsHeard(now.addDays(-1))},
                 {QStringLiteral("stations30d"), history->stationsHeard(now.addDays(-30))}});
        });
}

void addStationStatisticsRoutes(WebRoutes &routes, History *writer, History *history)
{
    routes.page(QStringLiteral("/api/statistics/stations"), [&routes, writer,
                                                             history](const QHttpServerRequest &) {
        if (!history || !history->available())
            return jsonReply({{QStringLiteral("available"), false}});
        if (!writeHistoryNow(routes, writer, history))
            return WebRoutes::stationBusy();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The first of each pair is a sender here, though it goes out under the key "command", the
        // same shape as the per-command counts of /api/statistics.
        auto perSender = [](const QList<QPair<QString, int>> &l) {
            QJsonArray a;
            for (const auto &p : l)
                a.append(QJsonObject{{QStringLiteral("command"), p.first},
                                     {QStringLiteral("count"), p.second}});
            return a;
        };
        auto perPort = [](const QList<PortCount> &l) {
            QJsonArray a;
            for (const PortCount &p : l)
                a.append(QJsonObject{{QStringLiteral("port"), p.port},
                                     {QStringLiteral("received"), p.received},
                                     {QStringLiteral("sent"), p.sent}});
            return a;
        };
        return jsonReply(
            {{QStringLiteral("available"), true},
             {QStringLiteral("senders24h"), perSender(queriesPerSender(*history, now.addDays(-1)))},
             {QStringLiteral("senders30d"),
              perSender(queriesPerSender(*history, now.addDays(-30)))},
             {QStringLiteral("ports24h"), perPort(packetsPerPort(*history, now.addDays(-1)))},
             {QStringLiteral("ports30d"), perPort(packetsPerPort(*history, now.addDays(-30)))}});
    });
}

} // namespace guidepost
