/*
 * Converts between the station's packets and AX.25 UI frames. encodeUiFrame and decodeUiFrame
 * handle the whole frame and lean on encodeAddress and decodeAddress for each seven-byte field. No
 * state is kept, and one unusable address makes the whole conversion return nothing. The TNC port
 * is not part of the frame, so a decoded packet keeps its default channel.
 */
#include "station/codec/ax25.h"

namespace guidepost::ax25 {

std::optional<QByteArray> encodeAddress(const QString &callsign, bool bit7, bool last)
{
    const qsizetype dash = callsign.indexOf(u'-');
    const QString base = (dash < 0 ? callsign : callsign.left(dash)).toUpper();
    int ssid = 0;
    if (dash >= 0) {
        bool ok = false;
        const QString s = callsign.mid(dash + 1);
        ssid = s.toInt(&ok);
        // The length test also turns down padded numbers such as "007", which toInt alone would
        // accept.
        if (!ok || s.size() > 2 || ssid < 0 || ssid > 15)
            return std::nullopt;
    }
    if (base.isEmpty() || base.size() > 6)
        return std::nullopt;
    // Prefilled with shifted spaces (0x40), so a callsign shorter than six characters is already
    // padded when the loop ends.
    QByteArray out(7, char(' ' << 1));
    for (qsizetype i = 0; i < base.size(); ++i) {
        const QChar c = base.at(i);
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return std::nullopt;
        out[i] = char(c.toLatin1() << 1);
    }
    // SSID 7 with bit7 clear and last set gives 0x60 | 0x0E | 0x01 = 0x6F.
    out[6] = char(0x60 | (ssid << 1) | (bit7 ? 0x80 : 0) | (last ? 0x01 : 0));
    return out;
}

std::optional<QString> decodeAddress(const char *field, bool *bit7, bool *last)
{
    QString call;
    bool padding = false;
    for (int i = 0; i < 6; ++i) {
        const uchar b = uchar(field[i]);
        if (b & 0x01)
            return std::nullopt; // the end bit inside the callsign
        const char c = char(b >> 1);
        if (c == ' ') {
            padding = true;
            continue;
        }
        // Spaces may only fill up the end: a letter or digit after the first one, as in "AB C",
        // spoils the field.
        if (padding || !((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return std::nullopt;
        call += QLatin1Char(c);
    }
    if (call.isEmpty())
        return std::nullopt;
    const uchar s = uchar(field[6]);
    const int ssid = (s >> 1) & 0x0F;
    if (ssid)
        call += u'-' + QString::number(ssid);
    if (bit7)
        *bit7 = s & 0x80;
    if (last)
        *last = s & 0x01;
    return call;
}

std::optional<QByteArray> encodeUiFrame(const Packet &packet)
{
    if (packet.path.size() > 8)
        return std::nullopt;
    // In TNC2 text only the last repeated digipeater carries "*"; the ones
    // before it were repeated too.
    qsizetype lastUsed = -1;
    for (qsizetype i = 0; i < packet.path.size(); ++i)
        if (packet.path.at(i).endsWith(u'*'))
            lastUsed = i;
    const bool noPath = packet.path.isEmpty();
    const auto dest = encodeAddress(packet.destination, true, false);
    // The end bit belongs on the last address, so the source carries it only when no digipeater
    // follows.
    const auto src = encodeAddress(packet.source, false, noPath);
    if (!dest || !src)
        return std::nullopt;
    QByteArray frame = *dest + *src;
    for (qsizetype i = 0; i < packet.path.size(); ++i) {
        QString digi = packet.path.at(i);
        if (digi.endsWith(u'*'))
            digi.chop(1);
        // With the path A, B*, C lastUsed is 1: A and B get the H bit, C does not and closes the
        // address list.
        const auto a = encodeAddress(digi, i <= lastUsed, i == packet.path.size() - 1);
        if (!a)
            return std::nullopt;
        frame += *a;
    }
    frame += uiControl;
    frame += noLayer3;
    frame += packet.info;
    return frame;
}

std::optional<Packet> decodeUiFrame(const QByteArray &frame)
{
    QStringList calls;
    QList<bool> hBits;
    qsizetype pos = 0;
    bool last = false;
    while (!last) {
        // The length is checked before decodeAddress reads its seven bytes unchecked. Ten
        // addresses are the destination, the source and eight digipeaters.
        if (pos + 7 > frame.size() || calls.size() == 10)
            return std::nullopt;
        bool bit7 = false;
        const auto call = decodeAddress(frame.constData() + pos, &bit7, &last);
        if (!call)
            return std::nullopt;
        calls << *call;
        hBits << bit7;
        pos += 7;
    }
    if (calls.size() < 2 || pos + 2 > frame.size())
        return std::nullopt;
    if (frame.at(pos) != uiControl || frame.at(pos + 1) != noLayer3)
        return std::nullopt;
    Packet p;
    p.destination = calls.at(0);
    p.source = calls.at(1);
    qsizetype lastUsed = -1;
    // Starts at 2 because bit 7 of the first two addresses is the C bit, not a repeated mark.
    for (qsizetype i = 2; i < calls.size(); ++i)
        if (hBits.at(i))
            lastUsed = i;
    for (qsizetype i = 2; i < calls.size(); ++i)
        p.path << (i == lastUsed ? calls.at(i) + u'*' : calls.at(i));
    p.info = frame.mid(pos + 2);
    return p;
}

} // namespace guidepost::ax25
