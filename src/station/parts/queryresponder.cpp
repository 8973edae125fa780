/*
 * Answers queries about the station with its position, status, live objects or the path a packet
 * took. A query addressed to the station goes through answer, which picks the reply by its text; a
 * general query goes through generalQuery, which first checks for a repeat and then for the circle
 * it asks about. Both share sendPosition and statusReport, which read the beacon last set, and
 * everything leaves through the transmit callback.
 */
#include "station/parts/queryresponder.h"

#include "base/encoding.h"
#include "station/codec/aprs.h"
#include "station/codec/packet.h"
#include "station/common/stationlog.h"
#include "station/parts/objectbeacon.h"
#include "station/parts/prunetable.h"
#include "station/parts/routes.h"

#include <algorithm>
#include <cmath>

namespace guidepost {

QueryResponder::QueryResponder(StationClock clock, Transmit transmit, const ObjectBeacon &objects)
    : clock_(std::move(clock))
    , transmit_(std::move(transmit))
    , objects_(objects)
{
}

void QueryResponder::setBeacon(const Beacon &beacon)
{
    beacon_ = beacon;
}

void QueryResponder::answer(int port, const Packet &packet, const QString &text)
{
    const QString query = text.trimmed().toUpper();
    // Message replies take this path back to the asker; position, status and objects are sent with
    // an empty path instead. Text that matches no query gets no reply.
    const QString back = returnPath(packet.path);
    auto unnumbered = [&](const QString &reply) {
        transmit_(port, back, aprs::encodeMessage(packet.source, reply, QString()));
    };
    if (query == QLatin1String("?APRSP") || query == QLatin1String("?APRS?")) {
        if (!sendPosition(port))
            unnumbered(QStringLiteral("No position set"));
    } else if (query == QLatin1String("?APRSS")) {
        transmit_(port, QString(), statusReport());
    } else if (query == QLatin1String("?APRSO")) {
        for (const QByteArray &info : objects_.liveObjects())
            transmit_(port, QString(), info);
    } else if (query == QLatin1String("?APRST") || query == QLatin1String("?PING?")) {
        // Cut to the longest message text, so a long header still goes out as one message.
        unnumbered(tnc2Header(packet).left(aprs::maxMessageText));
    }
}

void QueryResponder::generalQuery(int port, const Packet &packet)
{
    // The same sender asking with other text, such as another circle, counts as a new query.
    const QString key = packet.source.toUpper() + u'|' + QString::fromLatin1(packet.info);
    // Age is not looked at here: a repeat stays unanswered until prune or the size bound removes
    // the entry, and it does not renew the entry's time.
    if (generalQueries_.contains(key))
        return;
    generalQueries_.insert(key, clock_());
    // The query just added is exempt, so a flood of others cannot push it out before it is
    // answered.
    bound_.enforce(
        generalQueries_, [](qint64 at) { return at; },
        [&key](const QString &k, qint64) { return k == key; });
    // What follows the first six characters is the circle. A query from outside it is already
    // remembered, so its repeats are not parsed again.
    if (!insideCircle(packet.info.mid(6)))
        return;
    // Without a valid position the status is held back too.
    if (sendPosition(port))
        transmit_(port, QString(), statusReport());
}

QByteArray QueryResponder::statusReport() const
{
    return '>' + leftUtf8Bytes(beacon_.status, 62).toUtf8();
}

bool QueryResponder::insideCircle(const QByteArray &raw) const
{
    const QByteArray circle = raw.trimmed();
    // No circle means the query is for every station.
    if (circle.isEmpty())
        return true;
    const QList<QByteArray> parts = circle.split(',');
    bool okLat = false, okLon = false, okRadius = false;
    // value() yields an empty array for a missing part, which fails to convert, so a short list is
    // refused below rather than read out of range.
    const double lat = parts.value(0).trimmed().toDouble(&okLat);
    const double lon = parts.value(1).trimmed().toDouble(&okLon);
    const double miles = parts.value(2).trimmed().toDouble(&okRadius);
    const auto ownLat = aprs::parseLatitude(beacon_.latitude);
    const auto ownLon = aprs::parseLongitude(beacon_.longitude);
    if (parts.size() != 3 || !okLat || !okLon || !okRadius || std::abs(lat) > 90
        || std::abs(lon) > 180 || miles < 0 || !ownLat || !ownLon) {
        qCDebug(lcStation).noquote()
            << "General query with a circle not understood:" << printableText(circle);
        return false;
    }
    // Great-circle distance (haversine) on a sphere of the earth's mean radius.
    constexpr double earthMiles = 3958.8;
    constexpr double rad = 3.14159265358979323846 / 180.0;
    const double dLat = (*ownLat - lat) * rad;
    const double dLon = (*ownLon - lon) * rad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(lat * rad) * std::cos(*ownLat * rad) * std::sin(dLon / 2)
                           * std::sin(dLon / 2);
    // Rounding can push the root slightly above 1 for points on opposite sides of the earth, where
    // asin has no result. One degree of latitude gives about 69.1 miles, so a radius of 70
    // includes the station and 69 does not.
    const double distance = 2 * earthMiles * std::asin(std::min(1.0, std::sqrt(h)));
    return distance <= miles;
}

void QueryResponder::prune()
{
    const qint64 now = clock_();
    pruneTable(generalQueries_, [now](qint64 at) { return now - at >= generalQueryMemoryMs; });
}

bool QueryResponder::sendPosition(int port)
{
    const auto lat = aprs::parseLatitude(beacon_.latitude);
    const auto lon = aprs::parseLongitude(beacon_.longitude);
    // The beacon's texts are parsed on each call, so a changed beacon counts from the next query.
    // On false, answer tells the asker, while generalQuery stays silent.
    if (!lat || !lon) {
        qCWarning(lcStation) << "No position to send: LATITUDE= and LONGITUDE= of [STATION]"
                                " are not APRS positions";
        return false;
    }
    const QString symbol = beacon_.symbol;
    transmit_(port, QString(),
              aprs::encodePosition(*lat, *lon, symbol.at(0), symbol.at(1), beacon_.status));
    return true;
}

} // namespace guidepost
