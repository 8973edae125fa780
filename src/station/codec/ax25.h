#pragma once
// AX.25 UI frames as KISS carries them: address fields (callsign shifted one
// bit, SSID byte with C/H and end bits), control 0x03, PID 0xF0, the
// information field. Pure functions over bytes.

#include "station/codec/packet.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace guidepost::ax25 {

constexpr char uiControl = 0x03;
constexpr char noLayer3 = char(0xF0);

// One seven-byte address field; nothing for a name AX.25 cannot carry.
// bit7 is the C bit of destination and source, the H bit of a digipeater.
std::optional<QByteArray> encodeAddress(const QString &callsign, bool bit7, bool last);

// The callsign ("DL1ABC-7", no "-0") of a seven-byte field.
std::optional<QString> decodeAddress(const char *field, bool *bit7, bool *last);

// The frame without FCS; nothing when an address cannot be encoded or the
// path has more than eight digipeaters.
std::optional<QByteArray> encodeUiFrame(const Packet &packet);

// Reads a UI frame with PID 0xF0; nothing for anything else. The last
// digipeater with its H bit set gets the "*" of TNC2 text.
std::optional<Packet> decodeUiFrame(const QByteArray &frame);

} // namespace guidepost::ax25
