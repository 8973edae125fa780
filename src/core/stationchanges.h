#pragma once
// Changes to the station's own settings as Station > Setup and the web
// console make them: the checks with their messages for the operator, and
// the change written and applied at once.

#include "station/common/stationsettings.h"

#include <QString>

namespace guidepost {

class GuidepostCore;
class Runtime;

// What is wrong with a station callsign or an APRS position text, in words
// for the operator; empty when it is good.
QString stationCallsignProblem(const QString &callsign);
QString positionProblem(const QString &latitude, const QString &longitude);

// The first thing wrong with settings as they would be saved (callsign,
// position, ports as --port takes them, passcode, map image, no line
// breaks in any field); empty when they can be saved. Never names the
// passcode's value.
QString stationSettingsProblem(const StationSettings &settings);

// Writes settings into the station's file and applies them: the add-on's
// callsign follows the station's where the two were one, the station
// opens afresh. False with error set when something could not be done.
bool applyStationSettings(Runtime &runtime, GuidepostCore &core, const StationSettings &settings,
                          QString *error);

} // namespace guidepost
