#include "web/websetupapi.h"

#include "core/guidepostcore.h"
#include "core/runtime.h"
#include "core/setupapply.h"
#include "core/stationchanges.h"
#include "station/common/stationsettings.h"
#include "station/ports/portkinds.h"
#include "web/weblog.h"
#include "web/webreply.h"
#include "web/webroutes.h"

#include <QHttpServer>
#include <QJsonArray>

namespace guidepost {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// Both settings as the two Setup windows show them.
QHttpServerResponse setupReply(Runtime &runtime, const HttpSettings &settings,
                               const QString &inForce, bool passwordSet)
{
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
          QJsonObject{{QStringLiteral("callsign"), ss.callsign},
                      {QStringLiteral("latitude"), ss.latitude},
                      {QStringLiteral("longitude"), ss.longitude},
                      {QStringLiteral("ports"), QJsonArray::fromStringList(ss.ports)},
                      {QStringLiteral("path"), ss.path},
                      {QStringLiteral("symbol"), ss.symbol},
                      {QStringLiteral("status"), ss.status},
                      {QStringLiteral("aprsIsFilter"), ss.aprsIsFilter},
                      {QStringLiteral("aprsIsPasscodeSet"), !ss.aprsIsPasscode.isEmpty()},
                      {QStringLiteral("mapFile"), ss.mapFile},
                      {QStringLiteral("portsFromCommandLine"), !runtime.options().ports.isEmpty()},
                      {QStringLiteral("portHelp"), portKindHelp()},
                      {QStringLiteral("portExample"), portKinds().first().example()}}},
         {QStringLiteral("http"), QJsonObject{{QStringLiteral("listen"), settings.listen},
                                              {QStringLiteral("inForce"), inForce},
                                              {QStringLiteral("public"), settings.publicPages},
                                              {QStringLiteral("historyDays"), settings.historyDays},
                                              {QStringLiteral("passwordSet"), passwordSet}}}});
}

QHttpServerResponse postSetup(GuidepostCore &core, const QJsonObject &b)
{
    // Every field as the Setup window has it; a missing one keeps its value.
    SetupEntries e = currentSetup(core.settings);
    auto field = [&b](const char *key, QString &value) {
        if (const QJsonValue v = b.value(QLatin1String(key)); v.isString())
            value = v.toString();
    };
    field("CALLSIGN", e.callsign);
    field("GUIDEPOST_LAT", e.latitude);
    field("GUIDEPOST_LON", e.longitude);
    field("INFO_OBJECT_CALL", e.objectCall);
    field("INFO_OBJECT_TEXT", e.objectText);
    field("DEFAULT_PATH", e.path);
    if (const QJsonValue v = b.value(QStringLiteral("BROADCAST_ENABLED")); v.isBool())
        e.broadcast = v.toBool();

    const SetupOutcome r = applySetup(core, e);
    switch (r.result) {
    case SetupOutcome::Result::Applied:
        break;
    case SetupOutcome::Result::Refused:
        return errorReply(Status::BadRequest, r.message);
    case SetupOutcome::Result::NotSaved:
        return errorReply(Status::InternalServerError, r.message);
    }
    return jsonReply({{QStringLiteral("message"), r.warnings.join(u'\n')}});
}

QHttpServerResponse applyStationSetup(Runtime &runtime, const QJsonObject &b)
{
    // The fields of Station > Setup; a missing one keeps what is saved.
    StationSettings s;
    const QString path = stationSettingsPath(runtime.hostFolder());
    if (QString why; !loadStationSettings(path, s, &why))
        return errorReply(Status::InternalServerError, why);
    QString wrongType;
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
        s.ports.clear();
        for (const QJsonValue &p : ports.toArray()) {
            if (!p.isString()) {
                wrongType = QStringLiteral("ports");
                break;
            }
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
    s.path = s.path.trimmed().toUpper().remove(u' ');
    s.aprsIsFilter = s.aprsIsFilter.trimmed();
    if (!passcode.trimmed().isEmpty())
        s.aprsIsPasscode = passcode.trimmed();
    if (const QString problem = stationSettingsProblem(s); !problem.isEmpty())
        return errorReply(Status::BadRequest, problem);
    if (QString why; !applyStationSettings(runtime, runtime.core(), s, &why))
        return errorReply(Status::InternalServerError, why);
    qCInfo(lcWeb).noquote() << "The station's settings were changed from the web console:" << path;
    QString message = QStringLiteral("Saved in %1; the station runs as %2").arg(path, s.callsign);
    if (!runtime.options().ports.isEmpty())
        message += QStringLiteral(". This run uses the ports given with --port; the list is "
                                  "saved for the next start");
    return jsonReply({{QStringLiteral("message"), message}});
}

} // namespace

void addSetupRoutes(WebRoutes &routes, Runtime &runtime, const HttpSettings &settings,
                    const QString &inForce)
{
    const bool passwordSet = routes.guard().auth().hasPassword();
    routes.stationPage(QStringLiteral("/api/setup"),
                       [&runtime, &settings, &inForce, passwordSet](const QUrlQuery &) {
                           return setupReply(runtime, settings, inForce, passwordSet);
                       });
    routes.change(QStringLiteral("/api/setup"),
                  [&runtime](const QJsonObject &b) { return postSetup(runtime.core(), b); });
    routes.change(QStringLiteral("/api/setup/station"),
                  [&runtime](const QJsonObject &b) { return applyStationSetup(runtime, b); });
}

} // namespace guidepost
