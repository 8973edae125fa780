/*
 * Stands between the ports and the add-on. screenHeard reduces a packet in place to checked
 * addresses, unwrapping it first so that the later tests see the inner source, destination and
 * path; writeDataLine then lays the packet out as the text line the add-on reads. writeDataLine
 * checks nothing itself, so a packet has to pass screenHeard before it.
 */
#include "station/parts/screening.h"

#include "base/bytescan.h"
#include "base/encoding.h"
#include "station/codec/aprs.h"
#include "station/common/stationlog.h"
#include "station/parts/routes.h"

#include <algorithm>
#include <charconv>

namespace guidepost {

bool screenHeard(int port, Packet &packet, const QString &ownCallsign)
{
    // A third-party packet (an IGate relaying an internet packet to the
    // radio): the packet inside is the one heard, from its own source.
    if (packet.info.startsWith('}')) {
        const auto inner = parseTnc2(packet.info.mid(1));
        // Only one level is unwrapped: a third-party packet inside another is refused like one
        // that does not parse.
        if (!inner || inner->info.startsWith('}')) {
            qCInfo(lcStation).noquote()
                << QStringLiteral("Port %1: third-party packet from %2 not read: no packet inside")
                       .arg(port)
                       .arg(printableText(packet.source));
            return false;
        }
        // The assignment replaces the whole packet, so the channel it was heard on is saved first
        // and put back.
        const int channel = packet.channel;
        packet = std::move(*inner);
        packet.channel = channel;
    }

    // Source, destination and path may be free text (APRS-IS).
    if (!aprs::isValidSourceCallsign(packet.source)) {
        qCInfo(lcStation).noquote()
            << QStringLiteral("Port %1: %2 is not a callsign; neither acked nor answered")
                   .arg(port)
                   .arg(printableText(packet.source).left(40));
        return false;
    }
    // The scan spares a source without lower-case letters the conversion.
    if (std::any_of(packet.source.cbegin(), packet.source.cend(),
                    [](QChar c) { return c.unicode() >= u'a'; }))
        packet.source = packet.source.toUpper();
    // Tested after unwrapping, so our own packet relayed inside a third-party one is caught too.
    // It goes without a log line.
    if (aprs::sameCallsign(packet.source, ownCallsign))
        return false; // our own packet, heard again through a digipeater
    if (!isHeardPathElement(packet.destination)) {
        qCInfo(lcStation).noquote()
            << QStringLiteral(
                   "Port %1: packet from %2 to %3 passed over: the destination is no address")
                   .arg(port)
                   .arg(packet.source, printableText(packet.destination).left(40));
        return false;
    }
    const qsizetype heardElements = packet.path.size();
    // A bad path element costs only itself, not the packet; the others keep their order.
    if (!std::all_of(packet.path.cbegin(), packet.path.cend(), isHeardPathElement))
        packet.path.removeIf([](const QString &e) { return !isHeardPathElement(e); });
    if (packet.path.size() != heardElements)
        qCInfo(lcStation).noquote()
            << QStringLiteral("Port %1: %2 of %3 path elements of the packet from %4 are no "
                              "addresses, left out")
                   .arg(port)
                   .arg(heardElements - packet.path.size())
                   .arg(heardElements)
                   .arg(packet.source);
    return true;
}

void writeDataLine(QString &data, int port, const Packet &packet)
{
    // Plain ASCII is widened straight into the line further down; other bytes need decoding first,
    // as their length in UTF-16 units may differ from the byte count.
    const bool asciiInfo = isAsciiBytes(packet.info.constData(), packet.info.size());
    const QString info = asciiInfo ? QString() : decodeText(packet.info);
    char number[16];
    const char *numberEnd = std::to_chars(number, number + sizeof number, port).ptr;
    const QLatin1String portOpen(" <UI Port="), portClose(">:\r\n");
    // Must count exactly what is written below, as the copies check no bounds. "N0CALL" to "APRS"
    // without a path on port 1 gives 1+6+1+4+10+1+4 = 27; the information "hi" and the last CR LF
    // make 31.
    qsizetype header = 1 + packet.source.size() + 1 + packet.destination.size() + portOpen.size()
                       + (numberEnd - number) + portClose.size();
    for (const QString &digi : std::as_const(packet.path))
        header += 1 + digi.size();
    const qsizetype size = header + (asciiInfo ? packet.info.size() : info.size()) + 2;
    data.resize(size);
    // Taken after the resize, which may move the buffer.
    QChar *out = data.data();
    auto put = [&out](QStringView s) { out = std::copy(s.begin(), s.end(), out); };
    auto putLatin1 = [&out](const char *from, const char *to) {
        widenLatin1(from, to - from, reinterpret_cast<char16_t *>(out));
        out += to - from;
    };
    *out++ = u'*';
    put(packet.source);
    *out++ = u'>';
    put(packet.destination);
    for (const QString &digi : std::as_const(packet.path)) {
        *out++ = u',';
        put(digi);
    }
    putLatin1(portOpen.begin(), portOpen.end());
    putLatin1(number, numberEnd);
    putLatin1(portClose.begin(), portClose.end());
    if (asciiInfo)
        putLatin1(packet.info.cbegin(), packet.info.cend());
    else
        put(info);
    *out++ = u'\r';
    *out++ = u'\n';
}

} // namespace guidepost
