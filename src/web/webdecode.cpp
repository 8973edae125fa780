/*
 * Turns a TNC2 line into the type, position, name and text of a DecodedPacket, and measures
 * between two positions. After the line is parsed, the first byte of the information field chooses
 * a branch, which takes the fields at their fixed offsets and hands coordinates to the plain,
 * compressed or Mic-E reader. What cannot be read leaves its fields unset rather than raising an
 * error, and the type starts as "other". The distance and bearing functions stand apart and take
 * degrees on a sphere.
 */
#include "web/webdecode.h"

#include "station/codec/aprs.h"
#include "station/codec/packet.h"

#include <QStringList>

#include <cctype>
#include <cmath>
#include <numbers>

namespace guidepost {

namespace {

constexpr double earthRadiusKm = 6371.0088;

double radians(double d)
{
    return d * std::numbers::pi / 180.0;
}

// "DDMM.hhN/DDDMM.hhW$" or its compressed form at the start of p; the rest
// (comment) is left in rest. The symbol code comes back in symbol.
bool readPosition(const QByteArray &p, DecodedPacket &d, QByteArray &rest, char &symbol)
{
    // Bytes 0 to 7 are the latitude, 8 the symbol table, 9 to 17 the longitude and 18 the symbol
    // code, hence at least 19. In "4730.00N/01215.00E>" the parts are "4730.00N", "01215.00E" and
    // '>'.
    if (p.size() >= 19 && std::isdigit(static_cast<unsigned char>(p.at(0)))) {
        const auto lat = aprs::parseLatitude(QString::fromLatin1(p.left(8)));
        const auto lon = aprs::parseLongitude(QString::fromLatin1(p.mid(9, 9)));
        // d is written only when both halves parse, so a failure leaves no half position.
        if (!lat || !lon)
            return false;
        d.lat = lat;
        d.lon = lon;
        symbol = p.at(18);
        rest = p.mid(19);
        return true;
    }
    // Compressed: table, four base-91 digits each of latitude and longitude,
    // the symbol, then course/speed or range and the compression type.
    if (p.size() >= 13) {
        // Digits run from '!' (0) to '{' (90), the highest place first. A byte outside that range
        // rejects the position.
        auto base91 = [&](int from, double &out) {
            long v = 0;
            for (int i = from; i < from + 4; ++i) {
                const int c = static_cast<unsigned char>(p.at(i)) - 33;
                if (c < 0 || c > 90)
                    return false;
                v = v * 91 + c;
            }
            out = double(v);
            return true;
        };
        double y = 0, x = 0;
        if (!base91(1, y) || !base91(5, x))
            return false;
        // Latitude counts down from the north pole and longitude up from 180 west: "!!!!" is 0 and
        // gives 90 and -180.
        d.lat = 90.0 - y / 380926.0;
        d.lon = -180.0 + x / 190463.0;
        // Four digits reach slightly past the globe: "{{{{" is 68574960, which gives latitude
        // -90.02. Both values are taken back then, so that d holds no position.
        if (std::fabs(*d.lat) > 90.0 || std::fabs(*d.lon) > 180.0) {
            d.lat.reset();
            d.lon.reset();
            return false;
        }
        symbol = p.at(9);
        // Bytes 10 to 12, the course/speed or range and the type, are skipped without being
        // decoded.
        rest = p.mid(13);
        return true;
    }
    return false;
}

QString text(const QByteArray &bytes)
{
    return printableText(bytes).trimmed();
}

// Mic-E: the latitude in the destination's six characters, the longitude in
// the first three bytes of the information field.
bool readMicE(const Packet &packet, DecodedPacket &d)
{
    // The SSID is no part of the coded latitude, so it is cut off before the length is checked.
    const QString dest = packet.destination.section(u'-', 0, 0);
    const QByteArray &info = packet.info;
    if (dest.size() != 6 || info.size() < 9)
        return false;
    int digits[6];
    bool north = false, west = false, offset = false;
    for (int i = 0; i < 6; ++i) {
        const char c = dest.at(i).toLatin1();
        // Three ranges of characters carry the same ten digits; which range is used gives the
        // flags below. K, L and Z stand for a blanked digit and are read as 0.
        if (c >= '0' && c <= '9')
            digits[i] = c - '0';
        else if (c >= 'A' && c <= 'J')
            digits[i] = c - 'A';
        else if (c >= 'P' && c <= 'Y')
            digits[i] = c - 'P';
        else if (c == 'K' || c == 'L' || c == 'Z')
            digits[i] = 0;
        else
            return false;
        // A character from P to Z sets a flag by its place: the fourth means north, the fifth adds
        // 100 to the longitude's degrees, the sixth means west.
        const bool custom = (c >= 'P' && c <= 'Z');
        if (i == 3)
            north = custom;
        if (i == 4)
            offset = custom;
        if (i == 5)
            west = custom;
    }
    // Destination "47SPP0" has the digits 4 7 3 0 0 0, so 47 + 30.00 / 60 = 47.5; its two P's mean
    // north and the added 100, its last 0 means east.
    const double lat = digits[0] * 10 + digits[1]
                       + (digits[2] * 10 + digits[3] + (digits[4] * 10 + digits[5]) / 100.0) / 60.0;
    // With the 100 added, two bands fold back: byte 108 gives 180 and becomes 100 degrees, byte
    // 118 gives 190 and becomes 0.
    int deg = static_cast<unsigned char>(info.at(1)) - 28 + (offset ? 100 : 0);
    if (deg >= 180 && deg <= 189)
        deg -= 80;
    else if (deg >= 190 && deg <= 199)
        deg -= 190;
    // Values from 60 up wrap round: byte 88 gives 60, which is 0 minutes.
    int min = static_cast<unsigned char>(info.at(2)) - 28;
    if (min >= 60)
        min -= 60;
    const int hundredths = static_cast<unsigned char>(info.at(3)) - 28;
    const double lon = deg + (min + hundredths / 100.0) / 60.0;
    // Bytes below 28 come out negative. The check stands before the first write to d, so a refused
    // packet leaves it as it was.
    if (lat > 90.0 || lon > 180.0 || deg < 0 || min < 0 || hundredths < 0)
        return false;
    d.lat = north ? lat : -lat;
    d.lon = west ? -lon : lon;
    // The longitude, speed and course, and symbol take up the bytes before index 9; of these only
    // the longitude is used.
    d.text = text(info.mid(9));
    return true;
}

} // namespace

// Each return carries a valid type. A line that does not parse has only "other"; an empty
// information field still gives from and to.
DecodedPacket decodeLine(const QString &tnc2)
{
    DecodedPacket d;
    d.type = QStringLiteral("other");
    const auto parsed = parseTnc2(tnc2.toUtf8());
    if (!parsed)
        return d;
    const Packet &p = *parsed;
    d.from = p.source;
    d.to = p.destination;
    const QByteArray &info = p.info;
    if (info.isEmpty())
        return d;
    QByteArray rest;
    char symbol = 0;
    switch (info.at(0)) {
    case '!':
    case '=':
    case '/':
    case '@': {
        // '/' and '@' are followed by a seven-byte time, so the position starts at 8 instead of 1.
        const bool stamped = info.at(0) == '/' || info.at(0) == '@';
        const QByteArray body = info.mid(stamped ? 8 : 1);
        if (!stamped && info.at(0) == '!' && body.startsWith('!')) // "!!" Ultimeter
            return d.type = QStringLiteral("weather"), d;
        if (readPosition(body, d, rest, symbol)) {
            // The type is set only after a position was read, so an unreadable one stays "other";
            // the symbol '_' marks a weather station.
            d.type = symbol == '_' ? QStringLiteral("weather") : QStringLiteral("position");
            d.text = text(rest);
        }
        break;
    }
    case '`':
    case '\'':
    case 0x1c:
    case 0x1d:
        if (readMicE(p, d))
            d.type = QStringLiteral("position");
        break;
    case ';':
        // Bytes 1 to 9 are the name, 10 tells a live object ('*') from a killed one ('_'), 11 to
        // 17 are the time, and the position starts at 18. The type and name are kept even when the
        // position fails, and live or killed is not recorded.
        if (info.size() >= 18 && (info.at(10) == '*' || info.at(10) == '_')) {
            d.type = QStringLiteral("object");
            d.name = QString::fromUtf8(info.mid(1, 9)).trimmed();
            if (readPosition(info.mid(18), d, rest, symbol))
                d.text = text(rest);
        }
        break;
    case ')': {
        // The name ends at the first '!' or '_' and must have 3 to 9 characters, so end must lie
        // from 4 to 10. In ")AID!..." it stops at 4: the name is "AID" and the position starts at
        // 5.
        qsizetype end = 1;
        while (end < info.size() && end <= 10 && info.at(end) != '!' && info.at(end) != '_')
            ++end;
        if (end >= 4 && end < info.size() && end <= 10) {
            d.type = QStringLiteral("item");
            d.name = QString::fromUtf8(info.mid(1, end - 1));
            if (readPosition(info.mid(end + 1), d, rest, symbol))
                d.text = text(rest);
        }
        break;
    }
    case ':':
        if (const auto m = aprs::parseMessage(info)) {
            // The addressee replaces the header's destination, which names no reader of a message.
            d.to = m->addressee;
            d.number = m->number;
            if (m->kind == aprs::Message::Kind::Ack) {
                d.type = QStringLiteral("ack");
            } else if (m->kind == aprs::Message::Kind::Rej) {
                d.type = QStringLiteral("rej");
            } else {
                // Only messages and queries get a text; an ack or a rej has its number alone.
                d.text = printableText(m->text);
                // A query of the information point, or of the station itself.
                d.type = m->text.startsWith(u'?') ? QStringLiteral("query")
                                                  : QStringLiteral("message");
            }
            // Telemetry's parameter lists go as messages to the station itself.
            if (d.type == QLatin1String("message")
                && (m->text.startsWith(QLatin1String("PARM."))
                    || m->text.startsWith(QLatin1String("UNIT."))
                    || m->text.startsWith(QLatin1String("EQNS."))
                    || m->text.startsWith(QLatin1String("BITS."))))
                d.type = QStringLiteral("telemetry");
        }
        break;
    case '>':
        d.type = QStringLiteral("status");
        d.text = text(info.mid(1));
        break;
    case '_':
        d.type = QStringLiteral("weather");
        // Skips the type byte and the eight digits of the time.
        d.text = text(info.mid(9));
        break;
    case 'T':
        if (info.startsWith("T#"))
            d.type = QStringLiteral("telemetry"), d.text = text(info.mid(2));
        break;
    case '}':
        d.type = QStringLiteral("thirdparty");
        // The packet carried inside stays as text; it is not decoded in turn.
        d.text = text(info.mid(1));
        break;
    case '?':
        d.type = QStringLiteral("query");
        d.text = text(info.mid(1));
        break;
    default:
        break;
    }
    return d;
}

bool isPacketType(const QString &type)
{
    // These must match the types decodeLine sets: one added there and not here would be turned
    // down by this check.
    static const QStringList types{
        QStringLiteral("position"), QStringLiteral("object"),     QStringLiteral("item"),
        QStringLiteral("message"),  QStringLiteral("ack"),        QStringLiteral("rej"),
        QStringLiteral("status"),   QStringLiteral("weather"),    QStringLiteral("telemetry"),
        QStringLiteral("query"),    QStringLiteral("thirdparty"), QStringLiteral("other")};
    return types.contains(type);
}

double distanceKm(double lat1, double lon1, double lat2, double lon2)
{
    const double p1 = radians(lat1), p2 = radians(lat2);
    const double dp = p2 - p1, dl = radians(lon2 - lon1);
    // The haversine form keeps its precision for points close together, where the plain cosine
    // formula loses it. One degree along the equator gives about 111.2 km.
    const double a = std::sin(dp / 2) * std::sin(dp / 2)
                     + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * earthRadiusKm * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// The bearing at the start of the great circle, clockwise from north; it usually changes along the
// way.
double bearingDegrees(double lat1, double lon1, double lat2, double lon2)
{
    const double p1 = radians(lat1), p2 = radians(lat2), dl = radians(lon2 - lon1);
    const double y = std::sin(dl) * std::cos(p2);
    const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
    const double b = std::atan2(y, x) * 180.0 / std::numbers::pi;
    // atan2 gives -180 to 180, so due west comes as -90 and becomes 270; the remainder turns 360
    // into 0.
    return std::fmod(b + 360.0, 360.0);
}

} // namespace guidepost
