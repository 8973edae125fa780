#pragma once
// The roads packets take: the return path of a packet heard (the named
// digipeaters it came through, in reverse) and the checked path of a packet
// the station sends.

#include <QHash>
#include <QString>
#include <QStringList>

namespace guidepost {

// The digipeaters that carried the packet, in reverse, for a reply that
// takes the same road back; empty when a generic alias hides the road.
QString returnPath(const QStringList &path);

// The path for a transmission: requested, or fallback when requested is
// blank; elements upper-cased, those that are no callsign or alias left out
// (logged once), at most eight.
QStringList transmitPath(const QString &requested, const QString &fallback);

// transmitPath for the few paths most transmissions ask for, each read
// (checked and logged) once while the fallback stays the same.
class TransmitPaths
{
public:
    QStringList pathFor(const QString &requested, const QString &fallback);

private:
    QHash<QString, QStringList> paths_;
    QString fallback_;
};

// An element of a path heard: a callsign or alias (up to nine letters and
// digits with an SSID, as APRS-IS allows), a q construct, each maybe with
// the "*" of having been repeated. On APRS-IS the path is free text.
bool isHeardPathElement(const QString &element);

} // namespace guidepost
