/*
 * Checks edited station settings and carries them through to the settings file, the add-on and the
 * running station. The checks return the first problem as text for the operator, or an empty
 * string, so stationSettingsProblem can chain the smaller ones. applyStationSettings does not call
 * them, so they have to run before it. It works in the order file, add-on callsign, station
 * restart, and stops at the first step that fails; the steps before that one stay done.
 */
#include "core/stationchanges.h"

#include "base/text.h"
#include "config/settings.h"
#include "core/guidepostcore.h"
#include "core/options.h"
#include "core/runtime.h"
#include "station/codec/aprs.h"
#include "station/ports/portdescription.h"
#include "station/station.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace guidepost {

QString stationCallsignProblem(const QString &callsign)
{
    if (aprs::isValidCallsign(callsign))
        return {};
    return QStringLiteral("The station callsign \"%1\" is not a valid callsign: letters and "
                          "digits, at most 6, with a digit, and an optional SSID from -1 to -15 "
                          "(for example DL0GP or DL0GP-10); NOCALL is not allowed")
        .arg(callsign);
}

QString positionProblem(const QString &latitude, const QString &longitude)
{
    if (!aprs::parseLatitude(latitude))
        return QStringLiteral("The latitude \"%1\" is not an APRS position like 5241.00N "
                              "(degrees, minutes with two decimals, N or S)")
            .arg(latitude);
    if (!aprs::parseLongitude(longitude))
        return QStringLiteral("The longitude \"%1\" is not an APRS position like 00230.00W "
                              "(three digits of degrees, minutes with two decimals, E or W)")
            .arg(longitude);
    return {};
}

QString stationSettingsProblem(const StationSettings &s)
{
    // A line break would start a key of its own in the settings file.
    QStringList fields = {s.callsign, s.latitude,     s.longitude,      s.path,   s.symbol,
                          s.status,   s.aprsIsFilter, s.aprsIsPasscode, s.mapFile};
    fields << s.ports;
    // This runs before the other checks because their messages quote the fields, and because the
    // passcode pattern's $ would also match before a final line break.
    for (const QString &f : std::as_const(fields))
        if (hasControlCharacters(f))
            return QStringLiteral("Settings cannot hold line breaks or control characters");
    if (QString p = stationCallsignProblem(s.callsign); !p.isEmpty())
        return p;
    if (QString p = positionProblem(s.latitude, s.longitude); !p.isEmpty())
        return p;
    if (QString p = portListProblem(s.ports); !p.isEmpty())
        return p;
    // "-1" and "12345" pass, "123456" and "12a" do not; an empty passcode skips the check. The
    // message leaves the value out, since it is a password of sorts.
    static const QRegularExpression passcode(QStringLiteral("^-?\\d{1,5}$"));
    if (!s.aprsIsPasscode.isEmpty() && !passcode.match(s.aprsIsPasscode).hasMatch())
        return QStringLiteral("The APRS-IS passcode is a number of up to five digits");
    // An empty name means no map image and passes. A folder is refused, and a relative name is
    // looked up from the working directory.
    if (!s.mapFile.isEmpty() && !QFileInfo(s.mapFile).isFile())
        return QStringLiteral("The map image %1 does not exist").arg(s.mapFile);
    return {};
}

bool applyStationSettings(Runtime &runtime, GuidepostCore &core, const StationSettings &settings,
                          QString *error)
{
    const QString path = stationSettingsPath(runtime.hostFolder());
    // The old callsign, needed below to tell whether the add-on was using the station's.
    const QString before = runtime.station().callsign();
    if (!saveStationSettings(path, settings, error))
        return false;
    // One callsign: the add-on's follows the station's where they were one,
    // or where the add-on had none yet.
    const QString addOn = core.settings.CALLSIGN;
    // With station and add-on both DL0GP, a change to DL0GP-10 takes the add-on along, while an
    // add-on set to DL0ABC keeps its own. The first test minds capitals, so an add-on that differs
    // from the new callsign just in case is still rewritten.
    if (addOn != settings.callsign
        && (addOn.compare(before, Qt::CaseInsensitive) == 0 || addOn == QLatin1String("NOCALL"))) {
        // The file comes before the running state: if it cannot be written, the add-on goes on
        // with its old callsign.
        if (const FileResult r = core.changeConfig(QStringLiteral("CALLSIGN="), settings.callsign,
                                                   false);
            !r) {
            if (error)
                *error = r.error;
            return false;
        }
        core.setCALLSIGN(settings.callsign);
    }
    return runtime.restartStation(error);
}

} // namespace guidepost
