#pragma once
// The traffic log: one line per packet the station hears or sends, in the
// log (category guidepost.station.traffic) and for the Traffic window.

#include "station/packet.h"

#include <QString>

namespace guidepost {

// Writes the packet to the log. When windowLine is given, it gets the line
// for the Traffic window (local time, port, RX or TX, the TNC2 text).
void logTraffic(int port, bool transmitted, const Packet &packet, QString *windowLine);

} // namespace guidepost
