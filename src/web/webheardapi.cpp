#include "web/webheardapi.h"

#include "core/runtime.h"
#include "history/historyreads.h"
#include "station/codec/aprs.h"
#include "station/codec/packet.h"
#include "station/common/stationsettings.h"
#include "station/ports/port.h"
#include "station/station.h"
#include "web/webdecode.h"
#include "web/webguard.h"
#include "web/webreply.h"

#include <QHttpServer>
#include <QJsonArray>
#include <QUrlQuery>

namespace guidepost {

namespace {

using Status = QHttpServerResponder::StatusCode;

// How far back a station's lines are read to find its last position.
constexpr int positionLines = 50;
constexpr int queriesShown = 10;
constexpr int maxQueriesRead = 20'000;

QString isoUtc(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

} // namespace

HeardChannels::HeardChannels(Runtime &runtime, QObject *parent)
    : QObject(parent)
    , runtime_(runtime)
{
    watch(runtime.station());
    connect(&runtime, &Runtime::stationRestarted, this, [this] { watch(runtime_.station()); });
}

void HeardChannels::watch(Station &station)
{
    disconnect(link_);
    link_ = connect(&station, &Station::packetLogged, this, &HeardChannels::logged);
}

void HeardChannels::logged(int port, bool transmitted, const Packet &packet)
{
    if (transmitted)
        return;
    const QList<StationPort *> ports = runtime_.station().ports();
    const auto it = std::find_if(ports.cbegin(), ports.cend(),
                                 [port](const StationPort *p) { return p->number() == port; });
    if (it == ports.cend() || !(*it)->hasChannels())
        return;
    QHash<QString, int> &calls = channels_[port];
    const QString call = packet.source.toUpper();
    if (!calls.contains(call) && ++kept_ > maxKept) {
        channels_.clear();
        kept_ = 1;
    }
    channels_[port].insert(call, packet.channel);
}

int HeardChannels::channelOf(int port, const QString &callsign) const
{
    return channels_.value(port).value(callsign.toUpper(), -1);
}

QList<HeardStation> heardStations(History *history, const HeardChannels &channels,
                                  const QDateTime &since, int limit)
{
    QList<HeardStation> out;
    if (!history || !history->available())
        return out;
    // The queries in one read, filed by sender.
    QHash<QString, QList<HeardQuery>> asked;
    for (const QueryRecord &q : queriesSince(*history, since, maxQueriesRead)) {
        QList<HeardQuery> &mine = asked[q.sender.toUpper()];
        if (mine.size() < queriesShown)
            mine.append({q.time, q.command, q.objects});
    }
    for (const HeardRow &row : guidepost::heardStations(*history, since, limit)) {
        HeardStation s;
        s.callsign = row.callsign;
        s.last = row.last;
        s.port = row.port;
        s.channel = channels.channelOf(row.port, row.callsign);
        s.packets = row.packets;
        s.lastLine = row.lastText;
        // An object or item gives its own position, not the sender's.
        for (const QString &line : lastLinesFrom(*history, row.source, positionLines)) {
            const DecodedPacket d = decodeLine(line);
            if (d.lat && d.lon && d.type != QLatin1String("object")
                && d.type != QLatin1String("item")) {
                s.lat = d.lat;
                s.lon = d.lon;
                break;
            }
        }
        s.asked = asked.value(row.callsign);
        out.append(s);
    }
    return out;
}

void addHeardRoutes(QHttpServer &s, const WebGuard &guard, Runtime &runtime, History *history,
                    const HeardChannels &channels)
{
    s.route(QStringLiteral("/api/heard"), QHttpServerRequest::Method::Get,
            guard.page([&runtime, history, &channels](const QHttpServerRequest &r) {
                const QUrlQuery q = r.query();
                bool ok = false;
                int hours = q.queryItemValue(QStringLiteral("hours")).toInt(&ok);
                if (!ok || hours <= 0)
                    hours = 24;
                hours = std::min(hours, 24 * 3650);
                int limit = q.queryItemValue(QStringLiteral("limit")).toInt(&ok);
                if (!ok || limit <= 0)
                    limit = 500;
                limit = std::min(limit, 2000);
                if (!history || !history->available())
                    return jsonReply({{QStringLiteral("available"), false},
                                      {QStringLiteral("problem"),
                                       history ? history->problem() : QStringLiteral("No history")},
                                      {QStringLiteral("stations"), QJsonArray()}});
                const StationSettings &settings = runtime.station().settings();
                const auto homeLat = aprs::parseLatitude(settings.latitude);
                const auto homeLon = aprs::parseLongitude(settings.longitude);
                QHash<int, QString> portNames;
                for (const StationPort *p : runtime.station().ports())
                    portNames.insert(p->number(), p->description());
                const QDateTime now = QDateTime::currentDateTimeUtc();
                QJsonArray a;
                for (const HeardStation &h :
                     heardStations(history, channels, now.addSecs(-3600LL * hours), limit)) {
                    QJsonObject o{{QStringLiteral("callsign"), h.callsign},
                                  {QStringLiteral("last"), isoUtc(h.last)},
                                  {QStringLiteral("port"), h.port},
                                  {QStringLiteral("portName"), portNames.value(h.port)},
                                  {QStringLiteral("packets"), h.packets},
                                  {QStringLiteral("lastLine"), h.lastLine}};
                    if (h.channel >= 0)
                        o.insert(QStringLiteral("channel"), h.channel);
                    if (h.lat && h.lon) {
                        o.insert(QStringLiteral("lat"), *h.lat);
                        o.insert(QStringLiteral("lon"), *h.lon);
                        if (homeLat && homeLon) {
                            o.insert(QStringLiteral("distanceKm"),
                                     distanceKm(*homeLat, *homeLon, *h.lat, *h.lon));
                            o.insert(QStringLiteral("bearing"),
                                     bearingDegrees(*homeLat, *homeLon, *h.lat, *h.lon));
                        }
                    }
                    QJsonArray asked;
                    for (const HeardQuery &hq : h.asked)
                        asked.append(QJsonObject{
                            {QStringLiteral("time"), isoUtc(hq.time)},
                            {QStringLiteral("command"), hq.command},
                            {QStringLiteral("answered"), QJsonArray::fromStringList(hq.answered)}});
                    o.insert(QStringLiteral("asked"), asked);
                    a.append(o);
                }
                QJsonObject home{{QStringLiteral("callsign"), settings.callsign}};
                if (homeLat && homeLon) {
                    home.insert(QStringLiteral("lat"), *homeLat);
                    home.insert(QStringLiteral("lon"), *homeLon);
                }
                return jsonReply({{QStringLiteral("available"), true},
                                  {QStringLiteral("now"), isoUtc(now)},
                                  {QStringLiteral("hours"), hours},
                                  {QStringLiteral("station"), home},
                                  {QStringLiteral("stations"), a}});
            }));
}

} // namespace guidepost
