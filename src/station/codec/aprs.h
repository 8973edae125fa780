#pragma once
// APRS information fields the station reads and writes: messages with their
// numbers and reply-acks, acks and rejects, objects, positions and
// callsigns. Pure functions, no state.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace guidepost::aprs {

constexpr int maxMessageText = 67;
constexpr int maxObjectComment = 43;

struct Message
{
    enum class Kind { Text, Ack, Rej };
    Kind kind = Kind::Text;
    QString addressee; // trimmed
    QString text; // Text only
    QString number; // the message number, or for Ack/Rej the number acknowledged
    bool replyAck = false; // the sender speaks reply-ack ("{MM}" or "{MM}AA")
    QString ackedNumber; // AA of "{MM}AA": one of our messages acknowledged in passing

    bool numbered() const { return !number.isEmpty(); }
};

// ":ADDRESSEE:..." with the addressee in its nine columns.
std::optional<Message> parseMessage(const QByteArray &info);
// Whether info has the form of a message (as parseMessage reads it) and
// whether its addressee is callsign (as sameCallsign compares them), read
// without parsing the message.
struct MessageForm
{
    bool isMessage = false;
    bool toCallsign = false;
};
MessageForm messageForm(const QByteArray &info, const QString &callsign);

// Addressee padded (or cut) to nine characters.
QString padAddressee(const QString &addressee);

// ":ADDRESSEE:text{NN", "{NN}AA" when the peer speaks reply-ack (ackFor may
// be empty: "{NN}"), and no number at all when number is empty.
QByteArray encodeMessage(const QString &addressee, const QString &text, const QString &number,
                         bool replyAck = false, const QString &ackFor = {});
QByteArray encodeAck(const QString &addressee, const QString &number);
QByteArray encodeRej(const QString &addressee, const QString &number);

// Bulletins, announcements and groups are never acknowledged.
bool isGroupAddressee(const QString &addressee);

// Splits at a word boundary into pieces of at most maxLen bytes in UTF-8; a
// word longer than that is cut between characters. Never returns an empty
// list for a non-empty text.
QStringList splitText(const QString &text, int maxLen = maxMessageText);
// Whether decoders would take a message text for an ack, a reject or a
// directed query: it begins with "?", "ack" or "rej" (any letter case, as
// some clients read them).
bool readsAsControl(QStringView text);
// splitText for message texts: every piece that would read as an ack, a
// reject or a query begins with a space, and still fits.
QStringList splitMessageText(const QString &text);

// APRS position text: "DDMM.hhN" and "DDDMM.hhW", rounded to the nearest
// hundredth of a minute, clamped to the globe.
QByteArray latitudeText(double degrees);
QByteArray longitudeText(double degrees);
// Reads "DDMM.hhN" / "DDDMM.hhW" (also with "," for "."); nothing when unreadable.
std::optional<double> parseLatitude(const QString &text);
std::optional<double> parseLongitude(const QString &text);

// Zulu day-hour-minute timestamp "DDHHMMz".
QByteArray zuluTimestamp(const QDateTime &utc);

struct Object
{
    QString name;
    bool alive = true;
    double latitude = 0;
    double longitude = 0;
    QChar symbolTable = u'\\';
    QChar symbol = u'?';
    QString comment;
};

// ";NAME_____*DDHHMMzDDMM.hhN\DDDMM.hhW?comment", the name padded (or cut)
// to nine bytes, the comment cut to 43 bytes; text goes out as UTF-8 and a
// cut never splits a character.
QByteArray encodeObject(const Object &object, const QDateTime &utc);

// An object's information field with its time stamp set to utc (a copy
// sent later than it was made carries the time of its sending); any other
// field is left as it is.
void restampObject(QByteArray &info, const QDateTime &utc);

// "=DDMM.hhN/DDDMM.hhW-comment", a position without timestamp, of a station
// that takes messages.
QByteArray encodePosition(double latitude, double longitude, QChar table, QChar symbol,
                          const QString &comment);

// A callsign that may go on the air: 3 to 6 upper-case letters and digits,
// holding both, with an optional SSID 0-15; NOCALL and N0CALL never are.
bool isValidCallsign(const QString &callsign);

// Why a station must not transmit from callsign where a network hears it;
// empty when it may. settingsPath names the file where the callsign is set.
QString callsignTransmitBlock(const QString &callsign, const QString &settingsPath);

// A sender the station answers: a callsign of 3 to 6 letters and digits
// (any case) with an optional SSID 0-15; no NOCALL, nothing longer, no
// other characters.
bool isValidSourceCallsign(const QString &callsign);

// Same station without regard to case or a "-0" SSID.
bool sameCallsign(QStringView a, QStringView b);

} // namespace guidepost::aprs
