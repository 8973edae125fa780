/*
 * Reports the running state in two forms: a JSON object for the Status page and a plain text
 * health answer. Both are put together on the station's thread, because they read the station, the
 * core and the recorder's counts, which belong to it. The JSON is gathered into local arrays and
 * sums first and assembled in one expression at the end. The health answer collects a line for
 * each thing that is down, and an empty list means all is well.
 */
#include "web/webstatus.h"

#include "base/version.h"
#include "core/guidepostcore.h"
#include "core/runtime.h"
#include "history/history.h"
#include "history/historyrecorder.h"
#include "station/ports/port.h"
#include "station/station.h"
#include "web/webreply.h"
#include "web/webroutes.h"

#include <QHttpServer>
#include <QJsonArray>

namespace guidepost {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// To be called on the station's thread, as the /api/status route does; the result holds copied
// values and may then leave that thread.
QJsonObject statusJson(const WebReadings &from)
{
    Station &station = from.runtime.station();
    GuidepostCore &core = from.runtime.core();
    QJsonArray ports;
    for (StationPort *p : station.ports())
        ports.append(QJsonObject{{QStringLiteral("number"), p->number()},
                                 {QStringLiteral("description"), p->description()},
                                 {QStringLiteral("state"), p->state().text()},
                                 {QStringLiteral("phase"), portPhaseName(p->state().phase)},
                                 {QStringLiteral("up"), p->isUp()},
                                 {QStringLiteral("transmitBlock"), p->transmitBlock()}});
    // When each object goes off the air: at the withdrawal timer's tick
    // where its minutes run out.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Withdrawals are looked up by object name, so the loop over the objects on the air need not
    // search the pending list for each one.
    QHash<QString, QDateTime> due;
    for (const GuidepostCore::PendingWithdrawal &w : core.pendingWithdrawals(now))
        due.insert(w.name, w.due);
    QJsonArray objects;
    for (const QString &name : station.objectsOnAir()) {
        QJsonObject o{{QStringLiteral("name"), name}};
        // An object with no withdrawal pending gets no "withdrawAt" key at all, rather than an
        // empty or null one.
        if (const auto it = due.constFind(name); it != due.constEnd())
            o.insert(QStringLiteral("withdrawAt"), it.value().toString(Qt::ISODate));
        objects.append(o);
    }
    QJsonArray waiting;
    for (const WaitingMessage &m : station.waitingMessages())
        waiting.append(QJsonObject{{QStringLiteral("addressee"), m.addressee},
                                   {QStringLiteral("number"), m.number},
                                   {QStringLiteral("text"), m.text},
                                   {QStringLiteral("port"), m.port},
                                   {QStringLiteral("copies"), m.copies}});
    const StationCounters &c = station.counters();
    // The recorder counts per port and per command; the page wants totals. They are summed as
    // qint64 because QJsonValue has a constructor for that type but none for quint64.
    qint64 rx = 0, tx = 0, queries = 0;
    for (quint64 v : from.recorder.receivedPerPort())
        rx += qint64(v);
    for (quint64 v : from.recorder.sentPerPort())
        tx += qint64(v);
    for (quint64 v : from.recorder.queriesPerCommand())
        queries += qint64(v);
    return {{QStringLiteral("version"), versionText()},
            {QStringLiteral("callsign"), station.callsign()},
            {QStringLiteral("serviceObject"), core.settings.INFO_OBJECT_CALL},
            {QStringLiteral("uptimeSeconds"), from.started.secsTo(now)},
            {QStringLiteral("ports"), ports},
            {QStringLiteral("objectsOnAir"), objects},
            {QStringLiteral("waitingMessages"), waiting},
            {QStringLiteral("storedObjects"), core.store.count()},
            {QStringLiteral("counters"),
             QJsonObject{{QStringLiteral("packetsReceived"), rx},
                         {QStringLiteral("packetsSent"), tx},
                         {QStringLiteral("queriesAnswered"), queries},
                         {QStringLiteral("acksReceived"), qint64(c.acksReceived)},
                         {QStringLiteral("acksSent"), qint64(c.acksSent)},
                         {QStringLiteral("retries"), qint64(c.retries)},
                         {QStringLiteral("messagesGivenUp"), qint64(c.givenUp)},
                         {QStringLiteral("loopGuardRefused"), qint64(c.loopGuardRefused)},
                         {QStringLiteral("announcements"), qint64(core.service.announcements)}}},
            {QStringLiteral("history"),
             QJsonObject{
                 // Kept only while written: a full or read-only disk shows.
                 {QStringLiteral("available"), from.history && from.history->healthy()},
                 {QStringLiteral("problem"), from.history ? from.history->problem() : QString()}}},
            {QStringLiteral("objectsEditorOpen"), core.objectsEditorOpen()}};
}

// The struct behind from need not outlive this call: /health takes the members it needs and
// /api/status copies the struct. The objects that its references and pointer name must stay alive
// while the routes can be called.
void addStatusRoutes(WebRoutes &routes, const WebReadings &from)
{
    // The capture binds runtime to the Runtime object itself, not to the member of from, which may
    // be gone when a request arrives.
    routes.open(
        QStringLiteral("/health"), Method::Get,
        [&routes, &runtime = from.runtime, history = from.history](const QHttpServerRequest &) {
            return routes.onStation([&runtime, history] {
                QStringList down;
                // Number first, then description and state in one arg() call, so a "%3" within a
                // description is not taken for the place of the state. Port 2 that is down gives
                // "port 2 (its description): its state".
                for (StationPort *p : runtime.station().ports())
                    if (!p->isUp())
                        down << QStringLiteral("port %1 (%2): %3")
                                    .arg(p->number())
                                    .arg(p->description(), p->state().text());
                // Running without a history is a valid setup and does not count as down; only a
                // history that exists and is not healthy does.
                if (history && !history->healthy())
                    down << QStringLiteral("history: %1").arg(history->problem());
                // Put in front so that a monitor showing just the first line names the closing,
                // not a port that may be down because of it.
                if (runtime.core().ending())
                    down.prepend(QStringLiteral("the information point is closing"));
                // Monitors can go by the status code alone: 200 with "ok" when the list is empty,
                // otherwise 503 with one line for each entry. Two ports down and an unhealthy
                // history give three lines.
                if (down.isEmpty())
                    return QHttpServerResponse("text/plain; charset=utf-8", QByteArray("ok\n"));
                return QHttpServerResponse("text/plain; charset=utf-8",
                                           (down.join(u'\n') + u'\n').toUtf8(),
                                           Status::ServiceUnavailable);
            });
        });
    // Captured by value: the copy holds the same references and its own start time, from which the
    // uptime is worked out at each request.
    routes.stationPage(QStringLiteral("/api/status"),
                       [from](const QUrlQuery &) { return jsonReply(statusJson(from)); });
}

} // namespace guidepost
