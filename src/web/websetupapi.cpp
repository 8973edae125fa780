/*
 * Shows and changes two sets of settings: Guidepost's own, held in the core, and the station's,
 * held in a settings file. Both changes work alike: start from the present values, lay the sent
 * fields over them, tidy and check the result, and only then save and put it in force. A request
 * refused by a check therefore changes nothing. They differ in how they treat a field of the wrong
 * type: Guidepost's setup ignores it, the station's refuses it.
 */
#include "web/websetupapi.h"

#include "base/text.h"
#include "config/setupchecks.h"
#include "core/guidepostcore.h"
#include "core/runtime.h"
#include "core/stationchanges.h"
#include "station/codec/aprs.h"
#include "station/common/stationsettings.h"
#include "web/webguard.h"
#include "web/weblog.h"
#include "web/webreply.h"

#include <QHttpServer>
#include <QJsonArray>

namespace guidepost {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// Both settings as the two Setup windows show them.
QHttpServerResponse setupReply(Runtime &runtime, const HttpSettings &settings, bool passwordSet)
{
    // Guidepost's values are those the core is running with, while the station's are read afresh
    // from the file on each request.
    const Settings &st = runtime.core().settings;
    // The station's settings as saved, as Station > Setup shows them.
    StationSettings ss;
    if (QString why; !loadStationSettings(stationSettingsPath(runtime.hostFolder()), ss, &why))
        return errorReply(Status::InternalServerError, why);
    // Never the APRS-IS passcode or the password hash: only whether set.
    return jsonReply(
        {{QStringLiteral("CALLSIGN"), st.CALLSIGN},
         {QStringLiteral("GUIDEPOST_LAT"), st.GUIDEPOST_LAT},
         {QStringLiteral("GUIDEPOST_LON"), st.GUIDEPOST_LON},
         {QStringLiteral("INFO_OBJECT_CALL"), st.INFO_OBJECT_CALL},
         {QStringLiteral("INFO_OBJECT_TEXT"), st.INFO_OBJECT_TEXT},
         {QStringLiteral("BROADCAST_ENABLED"), st.BROADCAST_ENABLED == QLatin1String("TRUE")},
         {QStringLiteral("DEFAULT_PATH"), st.DEFAULT_PATH},
         {QStringLiteral("station"),
          QJsonObject{
              {QStringLiteral("callsign"), ss.callsign},
              {QStringLiteral("latitude"), ss.latitude},
              {QStringLiteral("longitude"), ss.longitude},
              {QStringLiteral("ports"), QJsonArray::fromStringList(ss.ports)},
              {QStringLiteral("path"), ss.path},
              {QStringLiteral("symbol"), ss.symbol},
              {QStringLiteral("status"), ss.status},
              {QStringLiteral("aprsIsFilter"), ss.aprsIsFilter},
              {QStringLiteral("aprsIsPasscodeSet"), !ss.aprsIsPasscode.isEmpty()},
              {QStringLiteral("mapFile"), ss.mapFile},
              {QStringLiteral("portsFromCommandLine"), !runtime.options().ports.isEmpty()}}},
         {QStringLiteral("http"), QJsonObject{{QStringLiteral("listen"), settings.listen},
                                              {QStringLiteral("public"), settings.publicPages},
                                              {QStringLiteral("historyDays"), settings.historyDays},
                                              {QStringLiteral("passwordSet"), passwordSet}}}});
}

// Works in three stages that must stay in this order: collect and check the fields, write them to
// the config, then set the running state. Warnings gathered on the way do not stop the save; they
// come back as the message.
QHttpServerResponse applySetup(GuidepostCore &core, const QJsonObject &b)
{
    // Every field as the Setup window has it; a missing one keeps its value.
    const Settings &st = core.settings;
    // A number or null counts as missing here, so the current value stays.
    auto field = [&b](const char *key, const QString &current) {
        const QJsonValue v = b.value(QLatin1String(key));
        return v.isString() ? v.toString() : current;
    };
    const QString callsign = setupchecks::callsignField(field("CALLSIGN", st.CALLSIGN));
    // Tidied after the fallback, so a value that was not sent goes through the same trimming and
    // checks as one that was.
    const QString lat = field("GUIDEPOST_LAT", st.GUIDEPOST_LAT).trimmed().toUpper();
    const QString lon = field("GUIDEPOST_LON", st.GUIDEPOST_LON).trimmed().toUpper();
    const QString objectCall = setupchecks::callsignField(
        field("INFO_OBJECT_CALL", st.INFO_OBJECT_CALL));
    const QString objectText = field("INFO_OBJECT_TEXT", st.INFO_OBJECT_TEXT);
    const QString path = field("DEFAULT_PATH", st.DEFAULT_PATH).trimmed().toUpper();
    const QJsonValue bv = b.value(QStringLiteral("BROADCAST_ENABLED"));
    // Only a JSON true or false changes it; the text "TRUE" is ignored and the current setting
    // stays.
    const QString broadcast = bv.isBool()
                                  ? (bv.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                                  : st.BROADCAST_ENABLED;

    // Comes after the trimming: a line break at the end of the latitude, longitude or path is
    // already gone, while one in INFO_OBJECT_TEXT is still there and is refused.
    for (const QString &v : {callsign, lat, lon, objectCall, objectText, path})
        if (hasControlCharacters(v))
            return errorReply(
                Status::BadRequest,
                QStringLiteral("Settings cannot hold line breaks or control characters"));
    if (setupchecks::callsignTooLong(callsign) || setupchecks::callsignTooLong(objectCall))
        return errorReply(Status::BadRequest, QStringLiteral("Callsign is a maximum length of 9"));
    if (callsign.isEmpty() || objectCall.isEmpty())
        return errorReply(Status::BadRequest, QStringLiteral("A callsign is needed"));
    // Parsing serves as the check only; what is saved is the text itself.
    if (!aprs::parseLatitude(lat))
        return errorReply(Status::BadRequest, QStringLiteral("Latitude Format Like 5241.00N"));
    if (!aprs::parseLongitude(lon))
        return errorReply(Status::BadRequest, QStringLiteral("Longitude Format Like 00230.00W"));
    if (setupchecks::serviceTextTooLong(objectText))
        return errorReply(
            Status::BadRequest,
            QStringLiteral("The Guidepost text is a maximum length of 36 characters"));
    QStringList told;
    if (!setupchecks::serviceTextNamesCallsign(objectText))
        told << QStringLiteral("$CALLSIGN not found in text no callsign substitution will be done");
    // A station callsign that is not valid is passed as empty, so the object's and Guidepost's
    // callsigns are not compared with a meaningless one.
    told << setupchecks::identityWarnings(
        callsign, aprs::isValidCallsign(core.stationCallsign) ? core.stationCallsign : QString(),
        objectCall);

    // The order and the running state as the Setup window's OK.
    const struct
    {
        // The key includes its equals sign. upCase is handed on to changeConfig and is set for
        // DEFAULT_PATH alone.
        const char *key;
        QString value;
        bool upCase;
    } writes[] = {
        {"CALLSIGN=", callsign, false},           {"GUIDEPOST_LAT=", lat, false},
        {"GUIDEPOST_LON=", lon, false},           {"DEFAULT_PATH=", path, true},
        {"INFO_OBJECT_CALL=", objectCall, false}, {"BROADCAST_ENABLED=", broadcast, false},
        {"INFO_OBJECT_TEXT=", objectText, false},
    };
    // The first write that fails ends the request before any setter below has run, so the core
    // keeps running with its former values.
    for (const auto &w : writes) {
        const FileResult r = core.changeConfig(QLatin1String(w.key), w.value, w.upCase);
        if (!r)
            return errorReply(Status::InternalServerError,
                              QStringLiteral("The settings could not be saved: %1").arg(r.error));
    }
    // The setters get the local copies made above, since st refers to the core's live settings,
    // which change during these calls.
    core.setBROADCAST_ENABLED(broadcast);
    core.setCALLSIGN(callsign);
    core.setGUIDEPOST_LAT(lat);
    core.setGUIDEPOST_LON(lon);
    core.setGUIDEPOST_CALLSIGN(objectCall);
    core.setGUIDEPOST_TEXT(objectText);
    core.setDEFAULT_PATH(path);
    return jsonReply({{QStringLiteral("message"), told.join(u'\n')}});
}

// Loads the saved settings into a local copy, changes that, and hands it to applyStationSettings
// only when it has passed the checks; until then any return leaves file and station as they were.
// Symbol, status and map file are shown by the GET but not read here, so they keep their saved
// values.
QHttpServerResponse applyStationSetup(Runtime &runtime, const QJsonObject &b)
{
    // The fields of Station > Setup; a missing one keeps what is saved.
    StationSettings s;
    const QString path = stationSettingsPath(runtime.hostFolder());
    if (QString why; !loadStationSettings(path, s, &why))
        return errorReply(Status::InternalServerError, why);
    // Holds the key of a field with the wrong type; the fields are all read first and the refusal
    // follows in one place. With several wrong fields the last one read is named.
    QString wrongType;
    // Three cases: a string replaces the loaded value, a missing or null field leaves it, and
    // anything else is noted as a wrong type.
    auto field = [&b, &wrongType](const char *key, QString &value) {
        const QJsonValue v = b.value(QLatin1String(key));
        if (v.isString())
            value = v.toString();
        else if (!v.isUndefined() && !v.isNull())
            wrongType = QString::fromLatin1(key);
    };
    field("callsign", s.callsign);
    field("latitude", s.latitude);
    field("longitude", s.longitude);
    field("path", s.path);
    field("aprsIsFilter", s.aprsIsFilter);
    // Write-only: an empty passcode keeps the one saved.
    QString passcode;
    field("aprsIsPasscode", passcode);
    if (const QJsonValue ports = b.value(QStringLiteral("ports")); ports.isArray()) {
        // A list that was sent replaces the saved one entirely, so an empty array removes the
        // saved ports; leaving the key out keeps them.
        s.ports.clear();
        for (const QJsonValue &p : ports.toArray()) {
            if (!p.isString()) {
                wrongType = QStringLiteral("ports");
                // The list may be half filled at this point. That does no harm, because s is a
                // local copy and the request is refused below.
                break;
            }
            // Blank entries are skipped: a list of "", "  " and " A " leaves the single port "A".
            if (const QString d = p.toString().trimmed(); !d.isEmpty())
                s.ports << d;
        }
    } else if (!ports.isUndefined() && !ports.isNull()) {
        wrongType = QStringLiteral("ports");
    }
    if (!wrongType.isEmpty())
        return errorReply(Status::BadRequest,
                          wrongType == QLatin1String("ports")
                              ? QStringLiteral("ports is a list of port descriptions")
                              : QStringLiteral("%1 is a text").arg(wrongType));
    // As the window keeps them.
    s.callsign = s.callsign.trimmed().toUpper();
    s.latitude = s.latitude.trimmed().toUpper();
    s.longitude = s.longitude.trimmed().toUpper();
    // Spaces inside the path go as well: "wide1-1, wide2-1" becomes "WIDE1-1,WIDE2-1".
    s.path = s.path.trimmed().toUpper().remove(u' ');
    s.aprsIsFilter = s.aprsIsFilter.trimmed();
    // A passcode of nothing but spaces counts as empty too, so a form sent back with the field
    // blank does not erase the saved one.
    if (!passcode.trimmed().isEmpty())
        s.aprsIsPasscode = passcode.trimmed();
    // Checked after the tidying, so the rules see exactly the values that would be saved.
    if (const QString problem = stationSettingsProblem(s); !problem.isEmpty())
        return errorReply(Status::BadRequest, problem);
    if (QString why; !applyStationSettings(runtime, runtime.core(), s, &why))
        return errorReply(Status::InternalServerError, why);
    // Logs where the settings were saved and none of their values, which keeps the passcode out of
    // the log.
    qCInfo(lcWeb).noquote() << "The station's settings were changed from the web console:" << path;
    QString message = QStringLiteral("Saved in %1; the station runs as %2").arg(path, s.callsign);
    // Ports given on the command line win for this run, so the operator is told why a new list has
    // no effect yet.
    if (!runtime.options().ports.isEmpty())
        message += QStringLiteral(". This run uses the ports given with --port; the list is "
                                  "saved for the next start");
    return jsonReply({{QStringLiteral("message"), message}});
}

} // namespace

// The handlers keep guard, runtime and settings by reference, so all three must outlive the
// server's routes.
void addSetupRoutes(QHttpServer &s, const WebGuard &guard, Runtime &runtime,
                    const HttpSettings &settings)
{
    s.route(QStringLiteral("/api/setup"), Method::Get,
            guard.page([&guard, &runtime, &settings](const QHttpServerRequest &) {
                // Asked at each request, so a password set while the console runs shows at once.
                return setupReply(runtime, settings, guard.auth().hasPassword());
            }));
    s.route(
        QStringLiteral("/api/setup"), Method::Post,
        guard.change([&runtime](const QJsonObject &b) { return applySetup(runtime.core(), b); }));
    // Takes the runtime and not just its core, because applying the station's settings needs both.
    s.route(
        QStringLiteral("/api/setup/station"), Method::Post,
        guard.change([&runtime](const QJsonObject &b) { return applyStationSetup(runtime, b); }));
}

} // namespace guidepost
