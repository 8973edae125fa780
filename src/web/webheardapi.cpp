/*
 * Answers /api/heard with the stations heard in the last hours, newest first. A snapshot of the
 * station's own list is copied on its thread; if the history is available, it adds queries, last
 * lines and the stations missing from that list, with positions decoded from their stored lines.
 * Both sources go through one lambda that builds a row, then the rows are sorted together and cut
 * to the limit. writeHistoryNow has to succeed before the history is read, and a busy station ends
 * the request early.
 */
#include "web/webheardapi.h"

#include "core/runtime.h"
#include "history/historyreads.h"
#include "station/codec/aprs.h"
#include "station/common/stationsettings.h"
#include "station/parts/heardstations.h"
#include "station/ports/port.h"
#include "station/station.h"
#include "web/webdecode.h"
#include "web/webreply.h"
#include "web/webroutes.h"
#include "web/webtrafficapi.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>
#include <optional>

namespace guidepost {

namespace {

// How far back a station's lines are read to find its last position.
constexpr int positionLines = 50;
// Per station in one reply; further records of the same sender are dropped.
constexpr int queriesShown = 10;
// Bounds what one request reads over a long span. The count is shared by all senders, so a busy
// one uses up room for the others.
constexpr int maxQueriesRead = 20'000;

// Converted to UTC first, so that the text ends in Z and a browser reads it as an instant, not as
// its local time.
QString isoUtc(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

struct HeardQuery
{
    QDateTime time;
    QString command;
    QStringList answered; // the info objects sent
};

// What the page needs of the station, copied on its thread.
struct HeardNow
{
    QList<HeardStation> stations;
    QHash<int, QString> portNames;
    QSet<int> portsWithChannels;
    QString callsign;
    std::optional<double> lat, lon;
};

// Must run on the station's thread. It returns copies only, because the caller goes on using the
// result on the web's thread while the station's lists change. lat and lon stay empty when the
// settings' text does not parse, and the rows then carry no distance or bearing.
HeardNow heardNow(Runtime &runtime)
{
    Station &station = runtime.station();
    HeardNow now;
    now.stations = station.heardStations();
    for (const StationPort *p : station.ports()) {
        now.portNames.insert(p->number(), p->description());
        if (p->hasChannels())
            now.portsWithChannels.insert(p->number());
    }
    const StationSettings &settings = station.settings();
    now.callsign = settings.callsign;
    now.lat = aprs::parseLatitude(settings.latitude);
    now.lon = aprs::parseLongitude(settings.longitude);
    return now;
}

} // namespace

void addHeardRoutes(WebRoutes &routes, Runtime &runtime, History *writer, History *history)
{
    routes.page(QStringLiteral("/api/heard"), [&routes, &runtime, writer,
                                               history](const QHttpServerRequest &r) {
        const QUrlQuery q = r.query();
        bool ok = false;
        int hours = q.queryItemValue(QStringLiteral("hours")).toInt(&ok);
        // Missing, non-numeric, zero and negative values all fall back to a day; ok alone would
        // let -5 through and put since in the future.
        if (!ok || hours <= 0)
            hours = 24;
        // The ceiling is 87,600 hours, so hours=100000 becomes 87600, and the reply reports the
        // value used, not the one asked for.
        hours = std::min(hours, 24 * 3650);
        int limit = q.queryItemValue(QStringLiteral("limit")).toInt(&ok);
        if (!ok || limit <= 0)
            limit = 500;
        limit = std::min(limit, 2000);

        // Only this call touches the station; everything after it works on the copy. An empty
        // result means the call did not deliver one, and the request is answered as busy.
        std::optional<HeardNow> now = routes.station().call(
            [&runtime] { return heardNow(runtime); });
        if (!now)
            return WebRoutes::stationBusy();
        const QDateTime time = QDateTime::currentDateTimeUtc();
        const QDateTime since = time.addSecs(-3600LL * hours);
        const qint64 sinceMs = since.toMSecsSinceEpoch();

        // The history adds what each station asked, its last line, and the
        // stations heard before those the station keeps.
        const bool fromHistory = history && history->available();
        // Comes before every history read below. When it returns false the whole request is
        // answered as busy, not with rows that lack part of the history.
        if (fromHistory && !writeHistoryNow(routes, writer, history))
            return WebRoutes::stationBusy();
        QHash<QString, QList<HeardQuery>> asked;
        QHash<QString, HeardRow> historyRows;
        QHash<QString, qsizetype> historyRank;
        QList<HeardRow> historyOrder;
        if (fromHistory) {
            for (const QueryRecord &qr : queriesSince(*history, since, maxQueriesRead)) {
                // operator[] makes an empty list the first time a sender turns up, and the
                // reference is used only before the next insertion into asked.
                QList<HeardQuery> &mine = asked[qr.sender.toUpper()];
                if (mine.size() < queriesShown)
                    mine.append({qr.time, qr.command, qr.objects});
            }
            historyOrder = heardStations(*history, since, limit);
            for (qsizetype i = 0; i < historyOrder.size(); ++i) {
                historyRows.insert(historyOrder.at(i).callsign, historyOrder.at(i));
                historyRank.insert(historyOrder.at(i).callsign, i);
            }
        }

        // One station's row; lat and lon when its last position is known.
        struct Row
        {
            QDateTime last;
            qsizetype rank; // in the history's order, which parts a tie in time
            QJsonObject json;
        };
        QList<Row> rows;
        // Builds one row from either source. It reads asked and historyRank, so both must be
        // filled before the first call. A negative channel means none is known.
        auto add = [&](const QString &callsign, const QDateTime &last, int port, int channel,
                       qint64 packets, const QString &lastLine, std::optional<double> lat,
                       std::optional<double> lon) {
            QJsonObject o{{QStringLiteral("callsign"), callsign},
                          {QStringLiteral("last"), isoUtc(last)},
                          {QStringLiteral("port"), port},
                          {QStringLiteral("portName"), now->portNames.value(port)},
                          {QStringLiteral("packets"), packets},
                          {QStringLiteral("lastLine"), lastLine}};
            // Left out, not sent as -1, so that the page can tell a port without channels from
            // channel 0.
            if (channel >= 0 && now->portsWithChannels.contains(port))
                o.insert(QStringLiteral("channel"), channel);
            if (lat && lon) {
                o.insert(QStringLiteral("lat"), *lat);
                o.insert(QStringLiteral("lon"), *lon);
                // Distance and bearing need both ends; a row keeps its own position even when the
                // station's is unknown.
                if (now->lat && now->lon) {
                    o.insert(QStringLiteral("distanceKm"),
                             distanceKm(*now->lat, *now->lon, *lat, *lon));
                    o.insert(QStringLiteral("bearing"),
                             bearingDegrees(*now->lat, *now->lon, *lat, *lon));
                }
            }
            QJsonArray queries;
            for (const HeardQuery &hq : asked.value(callsign))
                queries.append(QJsonObject{
                    {QStringLiteral("time"), isoUtc(hq.time)},
                    {QStringLiteral("command"), hq.command},
                    {QStringLiteral("answered"), QJsonArray::fromStringList(hq.answered)}});
            o.insert(QStringLiteral("asked"), queries);
            // A callsign the history does not list ranks after those it does: with three history
            // rows, ranked 0 to 2, it gets 3.
            rows.append({last, historyRank.value(callsign, historyOrder.size()), o});
        };
        QSet<QString> listed;
        for (const HeardStation &h : now->stations) {
            // The break relies on the list's order: once one station is older than since, the rest
            // are too.
            if (h.lastHeardMs < sinceMs || rows.size() >= limit)
                break; // the latest first
            listed.insert(h.callsign);
            std::optional<double> lat, lon;
            if (h.position) {
                lat = h.position->latitude;
                lon = h.position->longitude;
            }
            // Without a history row, value gives a default HeardRow, so the station is still
            // listed, only without its last line's text.
            add(h.callsign, QDateTime::fromMSecsSinceEpoch(h.lastHeardMs, Qt::UTC), h.port,
                h.channel, qint64(h.count), historyRows.value(h.callsign).lastText, lat, lon);
        }
        // Stations the station no longer keeps (heard longer ago, or before
        // it started) are known from the history alone.
        for (const HeardRow &row : std::as_const(historyOrder)) {
            // The station's own row, with its channel and live count, is preferred; without this
            // test the callsign would appear twice.
            if (listed.contains(row.callsign))
                continue;
            std::optional<double> lat, lon;
            // An object or item gives its own position, not the sender's.
            for (const QString &line : lastLinesFrom(*history, row.source, positionLines)) {
                const DecodedPacket d = decodeLine(line);
                // The first line that gives both coordinates ends the search. If none of the lines
                // read does, the row goes out without a position.
                if (d.lat && d.lon && d.type != QLatin1String("object")
                    && d.type != QLatin1String("item")) {
                    lat = d.lat;
                    lon = d.lon;
                    break;
                }
            }
            add(row.callsign, row.last, row.port, -1, row.packets, row.lastText, lat, lon);
        }
        // Needed because the two sources were appended one after the other. Equal times fall back
        // to rank, and rows equal in both keep the order they were added in.
        std::stable_sort(rows.begin(), rows.end(), [](const Row &x, const Row &y) {
            return x.last != y.last ? x.last > y.last : x.rank < y.rank;
        });
        QJsonArray a;
        for (const Row &row : std::as_const(rows)) {
            // Each source may bring up to limit rows, so with a limit of 500 there can be 1000
            // here; cutting after the sort keeps the newest 500.
            if (a.size() >= limit)
                break;
            a.append(row.json);
        }
        QJsonObject home{{QStringLiteral("callsign"), now->callsign}};
        if (now->lat && now->lon) {
            home.insert(QStringLiteral("lat"), *now->lat);
            home.insert(QStringLiteral("lon"), *now->lon);
        }
        QJsonObject reply{{QStringLiteral("available"), true},
                          {QStringLiteral("now"), isoUtc(time)},
                          {QStringLiteral("hours"), hours},
                          {QStringLiteral("station"), home},
                          {QStringLiteral("stations"), a}};
        // The reply still counts as available, as the station's own list is in it; problem tells
        // the page why the history's part is missing.
        if (!fromHistory)
            reply.insert(QStringLiteral("problem"),
                         history ? history->problem() : QStringLiteral("No history"));
        return jsonReply(reply);
    });
}

} // namespace guidepost
