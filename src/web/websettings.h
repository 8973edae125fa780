#pragma once
// The web console's settings are [HTTP] of the station's settings
// (StationSettings::http, read and written by stationsettings.h); here the
// password is stored and the listening address read.

#include "station/common/stationsettings.h"

#include <QHostAddress>
#include <QString>

namespace guidepost {

// Stores the password's hash as [HTTP] PASSWORD= through the station's
// settings writer: every other line is kept and the file is readable by its
// owner only.
bool storeWebPasswordHash(const QString &path, const QString &hash, QString *error);

// "ADDR:PORT" (IPv6 in brackets) to its parts; false with error set when it
// is not an address and a port.
bool parseListenAddress(const QString &text, QHostAddress &address, quint16 &port, QString *error);

} // namespace guidepost
