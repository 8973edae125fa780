#pragma once
// A packet heard, before the add-on sees it. Source, destination and path
// may be free text on APRS-IS, and an IGate's third-party packet carries the
// packet heard inside: what reaches the add-on's data line must hold nothing
// but addresses before the station's own port, so that no text can pick a
// port or pass for another station.

#include "station/codec/packet.h"

#include <QString>

#include <optional>

namespace guidepost {

// Makes the packet what the station takes: a third-party packet unwrapped
// (its channel kept), the source upper-cased, path elements that are no
// address left out. False when the packet is none of ours to read: a
// third-party packet with no packet inside, a source that is no callsign,
// the station's own packet heard again, a destination that is no address.
// Each refusal and each shortened path is logged once per packet.
bool screenHeard(int port, Packet &heard, const QString &ownCallsign);

// The received data line the add-on reads: "*", the TNC2 header, " <UI
// Port=N>:", CR LF, the information field, CR LF. Written into data in place,
// so that the line keeps its room from one packet to the next.
void writeDataLine(QString &data, int port, const Packet &packet);

} // namespace guidepost
