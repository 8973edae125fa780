#pragma once
// The roads packets take: the return path of a packet heard (the named
// digipeaters it came through, in reverse) and the checked path of a packet
// the station sends.

#include <QString>
#include <QStringList>

namespace guidepost {

// The digipeaters that carried the packet, in reverse, for a reply that
// takes the same road back; empty when a generic alias hides the road.
QString returnPath(const QStringList &path);

// The path for a transmission: requested, or fallback when requested is
// blank; elements upper-cased, those that are no callsign or alias left out
// (logged), at most eight.
QStringList transmitPath(const QString &requested, const QString &fallback);

} // namespace guidepost
