/*
 * Answers standard APRS queries and remembers general ones, so that a repeat is not answered again
 * at once. answer() takes text addressed to the station and generalQuery() a query to all; both
 * share sendPosition() and hand their packets to the transmit callback. setBeacon() supplies the
 * position, symbol and status, so it has to come before the first query.
 */
#include "station/queryresponder.h"

#include "base/encoding.h"

#include "station/aprs.h"
#include "station/objectbeacon.h"
#include "station/prunetable.h"
#include "station/routes.h"
#include "station/stationlog.h"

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
    const QString back = returnPath(packet.path);
    // Text replies go back along the asker's road without a message number, so no ack is expected;
    // position, status and objects go out with an empty path instead.
    auto unnumbered = [&](const QString &reply) {
        transmit_(port, back, aprs::encodeMessage(packet.source, reply, QString()));
    };
    if (query == QLatin1String("?APRSP") || query == QLatin1String("?APRS?")) {
        if (!sendPosition(port))
            unnumbered(QStringLiteral("No position set"));
    } else if (query == QLatin1String("?APRSS")) {
        transmit_(port, QString(), '>' + leftUtf8Bytes(beacon_.status, 62).toUtf8());
    } else if (query == QLatin1String("?APRSO")) {
        for (const QByteArray &info : objects_.liveObjects())
            transmit_(port, QString(), info);
    } else if (query == QLatin1String("?APRST") || query == QLatin1String("?PING?")) {
        unnumbered(tnc2Header(packet).left(aprs::maxMessageText));
    }
}

void QueryResponder::generalQuery(int port, const Packet &packet)
{
    // The same info from another sender is a new key. A repeat does not renew the time, so it does
    // not lengthen the silence, which ends when prune() drops the entry.
    const QString key = packet.source.toUpper() + u'|' + QString::fromLatin1(packet.info);
    if (generalQueries_.contains(key))
        return;
    generalQueries_.insert(key, clock_());
    sendPosition(port);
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
    if (!lat || !lon) {
        qCWarning(lcStation) << "No position to send: LATITUDE= and LONGITUDE= of [STATION]"
                                " are not APRS positions";
        return false;
    }
    // at(0) and at(1) need a symbol of at least two characters.
    const QString symbol = beacon_.symbol;
    transmit_(port, QString(),
              aprs::encodePosition(*lat, *lon, symbol.at(0), symbol.at(1), beacon_.status));
    return true;
}

} // namespace guidepost
