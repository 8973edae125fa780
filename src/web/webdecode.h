#pragma once
// What a TNC2 line says, for the console's pages: the kind of packet, who
// sent it to whom, its text or comment and its position. Read with the
// station's own codec; a line it cannot read is of type "other".

#include <QString>

#include <optional>

namespace guidepost {

struct DecodedPacket
{
    // position, object, item, message, ack, rej, status, weather,
    // telemetry, query, thirdparty, other
    QString type;
    QString from; // the source; for an object or item, the station that sent it
    QString to; // a message's addressee, else the destination field
    QString name; // an object's or item's name
    QString text; // message text, comment or status
    QString number; // a message's number, or the number an ack or reject answers
    std::optional<double> lat, lon; // degrees, north and east positive
};

DecodedPacket decodeLine(const QString &tnc2);

// The types as decodeLine names them.
bool isPacketType(const QString &type);

// Great-circle distance in kilometres and initial bearing in degrees (0 to
// 360, north 0) from (lat1, lon1) to (lat2, lon2).
double distanceKm(double lat1, double lon1, double lat2, double lon2);
double bearingDegrees(double lat1, double lon1, double lat2, double lon2);

} // namespace guidepost
