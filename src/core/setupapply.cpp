#include "core/setupapply.h"

#include "base/encoding.h"
#include "base/text.h"
#include "config/setupchecks.h"
#include "core/guidepostcore.h"
#include "core/stationchanges.h"
#include "station/codec/aprs.h"

namespace guidepost {

namespace {

const QString trueText = QStringLiteral("TRUE");

QString callsignProblem(const QString &callsign)
{
    if (callsign.isEmpty())
        return QStringLiteral("A callsign is needed");
    if (setupchecks::callsignTooLong(callsign))
        return QStringLiteral("Callsign is a maximum length of 9");
    if (const QString other = nonAsciiCharacters(callsign); !other.isEmpty())
        return QStringLiteral("Only the letters A-Z, digits and ASCII signs can go on the air in "
                              "a callsign or object name, not \"%1\"")
            .arg(other);
    return {};
}

} // namespace

SetupEntries currentSetup(const Settings &s)
{
    return {s.CALLSIGN,         s.GUIDEPOST_LAT,    s.GUIDEPOST_LON,
            s.INFO_OBJECT_CALL, s.INFO_OBJECT_TEXT, s.BROADCAST_ENABLED == trueText,
            s.DEFAULT_PATH};
}

SetupEntries keptSetup(SetupEntries e)
{
    // A blank at either end would make a callsign that never matches, a
    // position that cannot be read and a path with an empty hop.
    e.callsign = setupchecks::callsignField(e.callsign);
    e.objectCall = setupchecks::callsignField(e.objectCall);
    e.latitude = trimSpaces(e.latitude).toUpper();
    e.longitude = trimSpaces(e.longitude).toUpper();
    e.path = trimSpaces(e.path).toUpper();
    return e;
}

QString setupProblem(const SetupEntries &e)
{
    // A line break would start a key of its own in the settings file.
    for (const QString *v :
         {&e.callsign, &e.latitude, &e.longitude, &e.objectCall, &e.objectText, &e.path})
        if (hasControlCharacters(*v))
            return QStringLiteral("Settings cannot hold line breaks or control characters");
    if (QString p = callsignProblem(e.callsign); !p.isEmpty())
        return p;
    if (QString p = callsignProblem(e.objectCall); !p.isEmpty())
        return p;
    // A position that cannot be read would put the service object somewhere
    // else on every map without a word.
    if (QString p = positionProblem(e.latitude, e.longitude); !p.isEmpty())
        return p;
    if (setupchecks::serviceTextTooLong(e.objectText))
        return QStringLiteral("The Guidepost text is a maximum length of 36 characters");
    return {};
}

QStringList serviceTextWarnings(const QString &text)
{
    QStringList told;
    if (const QString w = reservedWarning(text, QStringLiteral("The object text"), true);
        !w.isEmpty())
        told << w;
    if (!setupchecks::serviceTextNamesCallsign(text))
        // Marked for the Setup window, which shows it translated.
        told << QString::fromUtf8(
            QT_TRANSLATE_NOOP("guidepost::SetupDialog",
                              "$CALLSIGN not found in text no callsign substitution will be done"));
    return told;
}

SetupOutcome applySetup(GuidepostCore &core, const SetupEntries &entries)
{
    SetupOutcome out;
    const SetupEntries e = keptSetup(entries);
    if (out.message = setupProblem(e); !out.message.isEmpty()) {
        out.result = SetupOutcome::Result::Refused;
        return out;
    }
    const QString broadcast = e.broadcast ? trueText : QStringLiteral("FALSE");
    // Each write rewrites the whole file; the running state follows only
    // once all seven are in, so a failed write leaves it as it was.
    const struct
    {
        const char *key;
        const QString &value;
        bool upCase;
    } writes[] = {
        {"CALLSIGN=", e.callsign, false},           {"GUIDEPOST_LAT=", e.latitude, false},
        {"GUIDEPOST_LON=", e.longitude, false},     {"DEFAULT_PATH=", e.path, true},
        {"INFO_OBJECT_CALL=", e.objectCall, false}, {"BROADCAST_ENABLED=", broadcast, false},
        {"INFO_OBJECT_TEXT=", e.objectText, false},
    };
    for (const auto &w : writes) {
        if (const FileResult r = core.changeConfig(QLatin1String(w.key), w.value, w.upCase); !r) {
            out.result = SetupOutcome::Result::NotSaved;
            out.message = QStringLiteral("The settings could not be saved: %1").arg(r.error);
            return out;
        }
    }
    // Both transmissions of the service object carry the new callsign,
    // position and switch, the second the new text too; the path comes last.
    core.setBROADCAST_ENABLED(broadcast);
    core.setCALLSIGN(e.callsign);
    core.setGUIDEPOST_LAT(e.latitude);
    core.setGUIDEPOST_LON(e.longitude);
    core.setGUIDEPOST_CALLSIGN(e.objectCall);
    core.setGUIDEPOST_TEXT(e.objectText);
    core.setDEFAULT_PATH(e.path);
    out.identityWarnings = setupchecks::identityWarnings(
        e.callsign, aprs::isValidCallsign(core.stationCallsign) ? core.stationCallsign : QString(),
        e.objectCall);
    out.warnings = serviceTextWarnings(e.objectText) + out.identityWarnings;
    return out;
}

} // namespace guidepost
