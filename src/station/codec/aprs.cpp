/*
 * Converts between APRS information fields and program values: messages with their acks and
 * rejects, objects, positions and callsigns. parseMessage separates a received message into
 * addressee, text and number, while splitMessageText cuts long text into pieces and encodeMessage
 * frames a single message. Free text passes through packetText on its way into a packet, and both
 * coordinate axes share one reader and one writer that differ only in digits, letters and limit.
 * No function keeps state between calls, and the parsers answer unusable input with an empty
 * optional.
 */
#include "station/codec/aprs.h"

#include "base/bytescan.h"
#include "base/callsign.h"
#include "base/encoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace guidepost::aprs {

namespace {

// ASCII only, so that umlauts or digits of other scripts do not pass as part of a message number.
bool isAlnum(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Takes one to five ASCII letters or digits; an empty string fails, so a missing number needs no
// separate test in parseMessage.
bool isMessageNumber(const QString &n)
{
    if (n.isEmpty() || n.size() > 5)
        return false;
    for (QChar c : n)
        if (!isAlnum(c))
            return false;
    return true;
}

// Text that goes inside a packet: UTF-8 bytes, at most maxBytes of them
// without cutting a character, and no control character (C0, DEL or C1: a
// line end or NEL splits the line in some software, a TAB from a hand-edited
// file shows as nothing alike); line ends and TABs become spaces.
QByteArray packetText(const QString &text, qsizetype maxBytes = -1)
{
    // A cut that ends in a space would send the space: dropped.
    auto cut = [maxBytes](QStringView t) {
        // A negative limit means no limit. Trailing spaces are dropped only after a real cut; text
        // that fits keeps them.
        if (maxBytes < 0)
            return t.toUtf8();
        QStringView kept = leftUtf8Bytes(t, maxBytes);
        if (kept.size() < t.size())
            while (kept.endsWith(u' '))
                kept.chop(1);
        return kept.toUtf8();
    };
    if (isPrintableAscii(text))
        return cut(text);
    QString t;
    t.reserve(text.size());
    for (QChar c : text) {
        // This looks at UTF-16 units: both halves of a surrogate pair lie above 0x9F, so
        // characters such as emoji pass whole.
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == u'\t')
            t += u' ';
        else if (u >= 0x20 && (u < 0x7F || u > 0x9F))
            t += c;
    }
    return cut(t);
}

// Reads degrees, minutes with two decimals and a hemisphere letter. With two degree digits
// "5230.50N" has the required 8 characters and its point at index 4, and gives 52 + 30.50 / 60 =
// 52.5083. Lower case and a decimal comma are accepted; any other departure from the layout gives
// nullopt.
std::optional<double> parseCoordinate(const QString &raw, int degreeDigits, QChar positive,
                                      QChar negative, double limit)
{
    QString t = raw.trimmed().toUpper();
    t.replace(u',', u'.');
    if (t.size() != degreeDigits + 6 || t.at(degreeDigits + 2) != u'.')
        return std::nullopt;
    const QChar hemi = t.back();
    if (hemi != positive && hemi != negative)
        return std::nullopt;
    for (int i = 0; i < t.size() - 1; ++i)
        if (i != degreeDigits + 2 && !t.at(i).isDigit())
            return std::nullopt;
    const double deg = t.left(degreeDigits).toDouble();
    const double min = t.mid(degreeDigits, 5).toDouble();
    if (min >= 60.0)
        return std::nullopt;
    const double value = deg + min / 60.0;
    // The limit applies to the finished value, so for latitude 9000.00N passes and 9000.01N does
    // not.
    if (value > limit)
        return std::nullopt;
    return hemi == negative ? -value : value;
}

QByteArray coordinateText(double degrees, int degreeDigits, char positive, char negative,
                          double limit)
{
    // NaN would pass through clamp, and llround has no defined result for it.
    if (std::isnan(degrees))
        degrees = 0;
    degrees = std::clamp(degrees, -limit, limit);
    const char hemi = degrees < 0 ? negative : positive;
    // Rounding once, in hundredths of a minute, lets a carry reach the degrees: 52.99999 becomes
    // 317999.94, then 318000, which is 53 degrees 00.00 and not 52 degrees 60.00.
    const long long h = std::llround(std::fabs(degrees) * 6000.0);
    const long long d = h / 6000;
    const long long rem = h % 6000;
    // Degrees zero-padded to their width (at most 180), minutes to two
    // digits and two decimals: DDMM.mmN, DDDMM.mmW.
    char buf[16];
    char *out = buf;
    char digits[4];
    int n = 0;
    // Collects the digits lowest first, and at least one, so that zero degrees still gives "0".
    // Padding and reversed output then turn 7 into "007" at a width of three.
    for (long long v = d; n == 0 || v > 0; v /= 10)
        digits[n++] = char('0' + v % 10);
    for (int pad = n; pad < degreeDigits; ++pad)
        *out++ = '0';
    while (n > 0)
        *out++ = digits[--n];
    const int minutes = int(rem / 100), hundredths = int(rem % 100);
    *out++ = char('0' + minutes / 10);
    *out++ = char('0' + minutes % 10);
    *out++ = '.';
    *out++ = char('0' + hundredths / 10);
    *out++ = char('0' + hundredths % 10);
    *out++ = hemi;
    return QByteArray(buf, out - buf);
}

} // namespace

MessageForm messageForm(const QByteArray &info, const QString &callsign)
{
    // As parseMessage finds the addressee: between the first ":" and the
    // next, at most nine bytes, one byte one character.
    if (info.size() < 2 || info.at(0) != ':')
        return {};
    const qsizetype second = info.indexOf(':', 1);
    // An index of 2 to 10 means one to nine addressee bytes, which also keeps the copy below
    // inside its nine-unit buffer.
    if (second < 2 || second > 10)
        return {};
    char16_t addressee[9];
    widenLatin1(info.constData() + 1, second - 1, addressee);
    return {true, sameCallsign(QStringView(addressee, second - 1), callsign)};
}

// Tries an ack or rej first, then a numbered text, and otherwise keeps the whole body as text.
// Only a broken frame or a blank addressee gives nullopt.
std::optional<Message> parseMessage(const QByteArray &rawInfo)
{
    const QByteArray info = rawInfo;
    if (info.size() < 2 || info.at(0) != ':')
        return std::nullopt;
    const qsizetype second = info.indexOf(':', 1);
    if (second < 2 || second > 10)
        return std::nullopt;
    Message m;
    // The addressee is a callsign field of nine bytes: one byte one character,
    // so that it goes back as it came.
    m.addressee = QString::fromLatin1(info.mid(1, second - 1)).trimmed();
    if (m.addressee.isEmpty())
        return std::nullopt;
    QString body = decodeText(info.mid(second + 1));
    while (body.endsWith(u'\r') || body.endsWith(u'\n'))
        body.chop(1);

    // The word alone does not decide: "ack12" is an ack for 12, but "acknowledged" leaves
    // "nowledged", too long for a number, and goes on as ordinary text.
    if (body.startsWith(QLatin1String("ack")) || body.startsWith(QLatin1String("rej"))) {
        QString id = body.mid(3).trimmed();
        const qsizetype brace = id.indexOf(u'}');
        if (brace >= 0)
            id = id.left(brace);
        if (isMessageNumber(id)) {
            m.kind = body.startsWith(u'a') ? Message::Kind::Ack : Message::Kind::Rej;
            m.number = id;
            return m;
        }
    }

    m.text = body;
    const qsizetype brace = body.indexOf(u'{');
    // "Hi{12}34" becomes text "Hi", number 12 and acked number 34; "Hi{12}" sets replyAck but no
    // acked number. When the part after the brace is no valid number, as in "Hi {see below}", the
    // brace stays in the text.
    if (brace >= 0) {
        QString tail = body.mid(brace + 1).trimmed();
        QString acked;
        bool replyAck = false;
        const qsizetype close = tail.indexOf(u'}');
        if (close >= 0) {
            replyAck = true;
            acked = tail.mid(close + 1).trimmed();
            tail = tail.left(close);
        }
        if (isMessageNumber(tail)) {
            m.text = body.left(brace);
            m.number = tail;
            m.replyAck = replyAck;
            if (isMessageNumber(acked))
                m.ackedNumber = acked;
        }
    }
    return m;
}

// The result is exactly nine characters, cut or padded, so the second colon of an encoded message
// stands at index 10.
QString padAddressee(const QString &addressee)
{
    return addressee.left(9).leftJustified(9, u' ');
}

// For DL0GP, "Hi", number 12 and ackFor 34 the field ends in ":Hi{12}34". Without a number,
// replyAck and ackFor have no effect. The text length is not limited here, so the caller must
// split first.
QByteArray encodeMessage(const QString &addressee, const QString &text, const QString &number,
                         bool replyAck, const QString &ackFor)
{
    QByteArray out = ':' + padAddressee(addressee).toLatin1() + ':' + packetText(text);
    if (!number.isEmpty()) {
        out += '{' + number.toLatin1();
        if (replyAck)
            out += '}' + ackFor.toLatin1();
    }
    return out;
}

QByteArray encodeAck(const QString &addressee, const QString &number)
{
    return ':' + padAddressee(addressee).toLatin1() + ":ack" + number.toLatin1();
}

QByteArray encodeRej(const QString &addressee, const QString &number)
{
    return ':' + padAddressee(addressee).toLatin1() + ":rej" + number.toLatin1();
}

// Prefixes cover whole families such as BLN1, while the names in groups must match completely: ID
// is a group, ID1 is not.
bool isGroupAddressee(const QString &addressee)
{
    const QString a = addressee.trimmed().toUpper();
    static const char *const prefixes[] = {"BLN", "NWS", "SKY", "CWA", "BOM"};
    for (const char *p : prefixes)
        if (a.startsWith(QLatin1String(p)))
            return true;
    static const char *const groups[] = {"ALL", "QST", "CQ", "BEACON", "ID"};
    for (const char *g : groups)
        if (a == QLatin1String(g))
            return true;
    return false;
}

namespace {
// The first piece of rest of at most maxLen bytes, taken off rest; the
// whole of rest when it fits.
QString takePiece(QString &rest, int maxLen)
{
    if (utf8Size(rest) <= maxLen) {
        QString all = rest;
        rest.clear();
        return all;
    }
    // The characters that fit in maxLen bytes; never fewer than one.
    qsizetype fit = leftUtf8Bytes(rest, maxLen).size();
    // Taking a whole character even when it is wider than maxLen shortens rest on each call;
    // without that the loops of the callers would not end.
    if (fit == 0)
        fit = rest.at(0).isHighSurrogate() ? 2 : 1;
    // The search includes index fit itself, so a word that ends exactly at the limit stays whole:
    // "Hello world" with maxLen 5 finds the space at 5 and gives "Hello" and "world".
    const qsizetype cut = rest.lastIndexOf(u' ', fit);
    QString piece;
    // With no space, or only one at the very start, the piece is cut inside the word, since a cut
    // at 0 would give an empty piece.
    if (cut <= 0) {
        piece = rest.left(fit);
        rest = rest.mid(fit);
    } else {
        piece = rest.left(cut);
        rest = rest.mid(cut + 1);
    }
    // Leading spaces go only while the remainder needs another cut; one that already fits keeps
    // them.
    while (rest.startsWith(u' ') && utf8Size(rest) > maxLen)
        rest.remove(0, 1);
    return piece;
}
} // namespace

QStringList splitText(const QString &text, int maxLen)
{
    QStringList out;
    QString rest = text;
    // The body runs at least once, so empty text gives one empty piece and not an empty list.
    do
        out << takePiece(rest, maxLen);
    while (!rest.isEmpty());
    return out;
}

// Wider than the test in parseMessage: case is ignored and no number is needed, so "Acknowledged"
// counts too.
bool readsAsControl(QStringView text)
{
    return text.startsWith(u'?') || text.startsWith(QLatin1String("ack"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("rej"), Qt::CaseInsensitive);
}

QStringList splitMessageText(const QString &text)
{
    QStringList out;
    QString rest = text;
    do {
        const QString before = rest;
        QString piece = takePiece(rest, maxMessageText);
        // A leading space stops the piece from reading as control: "?WX" becomes " ?WX". The cut
        // is repeated from the saved text with one byte less, so that the space still fits into
        // maxMessageText.
        if (readsAsControl(piece)) {
            rest = before;
            piece = u' ' + takePiece(rest, maxMessageText - 1);
        }
        out << piece;
    } while (!rest.isEmpty());
    return out;
}

QByteArray latitudeText(double degrees)
{
    return coordinateText(degrees, 2, 'N', 'S', 90.0);
}

QByteArray longitudeText(double degrees)
{
    return coordinateText(degrees, 3, 'E', 'W', 180.0);
}

std::optional<double> parseLatitude(const QString &text)
{
    return parseCoordinate(text, 2, u'N', u'S', 90.0);
}

std::optional<double> parseLongitude(const QString &text)
{
    return parseCoordinate(text, 3, u'E', u'W', 180.0);
}

// Day, hour and minute in UTC, without the month: the 7th at 14:05 gives "071405z".
QByteArray zuluTimestamp(const QDateTime &when)
{
    const QDateTime utc = when.toUTC();
    const int fields[3] = {utc.date().day(), utc.time().hour(), utc.time().minute()};
    char buf[7];
    for (int i = 0; i < 3; ++i) {
        buf[2 * i] = char('0' + fields[i] / 10 % 10);
        buf[2 * i + 1] = char('0' + fields[i] % 10);
    }
    buf[6] = 'z';
    return QByteArray(buf, 7);
}

// The name fills exactly nine bytes, which puts the state mark at index 10 and the time stamp at
// 11, where restampObject looks for them.
QByteArray encodeObject(const Object &o, const QDateTime &utc)
{
    QByteArray out = ';' + packetText(o.name, 9).leftJustified(9, ' ');
    out += o.alive ? '*' : '_';
    out += zuluTimestamp(utc);
    out += latitudeText(o.latitude);
    out += o.symbolTable.toLatin1();
    out += longitudeText(o.longitude);
    out += o.symbol.toLatin1();
    out += packetText(o.comment, maxObjectComment);
    return out;
}

// Changes the stamp in place and leaves info as it is when the layout does not match; the size
// test comes first because the others read up to index 17.
void restampObject(QByteArray &info, const QDateTime &utc)
{
    // ";NAME_____*DDHHMMz": the stamp stands at 11 to 17.
    if (info.size() < 18 || info.at(0) != ';' || (info.at(10) != '*' && info.at(10) != '_')
        || info.at(17) != 'z')
        return;
    info.replace(11, 7, zuluTimestamp(utc));
}

// The leading "=" is the APRS mark for a position without a time stamp from a station that takes
// messages.
QByteArray encodePosition(double latitude, double longitude, QChar table, QChar symbol,
                          const QString &comment)
{
    return '=' + latitudeText(latitude) + table.toLatin1() + longitudeText(longitude)
           + symbol.toLatin1() + packetText(comment, maxObjectComment);
}

// Stricter than isValidSourceCallsign: the base needs upper case and at least one letter and one
// digit. DL0GP-7 passes; dl0gp, ABCDEF and DL0GP-07 do not.
bool isValidCallsign(const QString &callsign)
{
    const qsizetype dash = callsign.indexOf(u'-');
    const QString base = dash < 0 ? callsign : callsign.left(dash);
    if (base.size() < 3 || base.size() > 6)
        return false;
    bool digit = false, letter = false;
    for (QChar c : base) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c >= u'A' && c <= u'Z')
            letter = true;
        else
            return false;
    }
    if (!digit || !letter || base == QLatin1String("NOCALL") || base == QLatin1String("N0CALL"))
        return false;
    if (dash >= 0) {
        const QString ssid = callsign.mid(dash + 1);
        if (ssid.isEmpty() || ssid.size() > 2 || (ssid.size() == 2 && ssid.at(0) == u'0'))
            return false;
        bool ok = false;
        const int n = ssid.toInt(&ok);
        // toInt also accepts a sign, so the digit tests are needed to turn down "+5".
        if (!ok || n < 0 || n > 15 || !ssid.at(0).isDigit() || !ssid.back().isDigit())
            return false;
    }
    return true;
}

namespace {

// The check of a source callsign already in upper case.
bool isValidUpperSource(QStringView c)
{
    qsizetype dash = 0;
    while (dash < c.size() && c[dash] != u'-')
        ++dash;
    const QStringView base = c.first(dash);
    if (base.size() < 3 || base.size() > 6)
        return false;
    for (QChar ch : base)
        if (!((ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9')))
            return false;
    if (base.size() == 6 && base[0] == u'N' && (base[1] == u'O' || base[1] == u'0')
        && base.sliced(2) == QLatin1String("CALL"))
        return false;
    if (dash == c.size())
        return true;
    const QStringView ssid = c.sliced(dash + 1);
    for (QChar ch : ssid)
        if (ch < u'0' || ch > u'9')
            return false;
    if (ssid.isEmpty() || ssid.size() > 2 || (ssid.size() == 2 && ssid.at(0) == u'0'))
        return false;
    // At this point ssid is one or two ASCII digits, so the sum cannot overflow: "15" gives 1 * 10
    // + 5 and just passes.
    return (ssid.size() == 1 ? ssid[0].unicode() - u'0'
                             : (ssid[0].unicode() - u'0') * 10 + ssid[1].unicode() - u'0')
           <= 15;
}

} // namespace

// An empty result means that transmitting is allowed; otherwise the text is the reason to show.
QString callsignTransmitBlock(const QString &callsign, const QString &settingsPath)
{
    if (isValidCallsign(callsign))
        return {};
    return QStringLiteral("not transmitting: the station callsign \"%1\" is not a valid "
                          "callsign (set CALLSIGN= in [STATION] of %2)")
        .arg(callsign, settingsPath);
}

bool isValidSourceCallsign(const QString &callsign)
{
    // Base, dash and SSID come to nine characters at most (upper case never
    // makes a text shorter).
    const qsizetype n = callsign.size();
    if (n > 9)
        return false;
    const QChar *c = callsign.constData();
    char16_t upper[9];
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        // The subtraction below is right for a to z only, so one character beyond ASCII sends the
        // whole callsign through toUpper.
        if (u >= 0x80)
            return isValidUpperSource(callsign.toUpper());
        upper[i] = u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
    }
    return isValidUpperSource(QStringView(upper, n));
}

bool sameCallsign(QStringView a, QStringView b)
{
    // The qualified name is needed: unqualified, the call would find this function again and
    // recurse.
    return guidepost::sameCallsign(a, b);
}

} // namespace guidepost::aprs
