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

// The origin ("https://host[:port]") of a TILES= URL template, for the
// content security policy; empty with error set when the template is not an
// http(s) URL with a plain host name holding {z}, {x} and {y}.
QString tileOrigin(const QString &tiles, QString *error);

// The page language for an Accept-Language header: "de", "fr" or "en",
// the first of them the browser prefers most.
QString pageLanguage(const QByteArray &acceptLanguage);

} // namespace guidepost
