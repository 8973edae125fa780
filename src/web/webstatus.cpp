#include "web/webstatus.h"

#include "base/version.h"
#include "core/guidepostcore.h"
#include "core/runtime.h"
#include "history/history.h"
#include "history/historyrecorder.h"
#include "station/ports/port.h"
#include "station/station.h"
#include "web/webguard.h"
#include "web/webreply.h"

#include <QHttpServer>
#include <QJsonArray>

namespace guidepost {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

QJsonObject statusJson(const WebReadings &from)
{
    Station &station = from.runtime.station();
    GuidepostCore &core = from.runtime.core();
    QJsonArray ports;
    for (StationPort *p : station.ports())
        ports.append(QJsonObject{{QStringLiteral("number"), p->number()},
                                 {QStringLiteral("description"), p->description()},
                                 {QStringLiteral("state"), p->state()},
                                 {QStringLiteral("up"), p->isUp()},
                                 {QStringLiteral("transmitBlock"), p->transmitBlock()}});
    // When each object goes off the air: at the withdrawal timer's tick
    // where its minutes run out.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 nextTick = core.Timer3.isActive() ? core.Timer3.remainingTime() : 0;
    const qint64 tickMs = core.Timer3.interval();
    QHash<QString, qint16> minutes;
    for (int i = 0; i < core.service.withdrawalCount && i < InfoService::capacity; ++i) {
        const WithdrawalEntry &e = core.service.withdrawalList[std::size_t(i)];
        if (e.minutesLeft > 0)
            minutes.insert(e.name, e.minutesLeft);
    }
    QJsonArray objects;
    for (const QString &name : station.objectsOnAir()) {
        QJsonObject o{{QStringLiteral("name"), name}};
        if (const auto it = minutes.constFind(name); it != minutes.constEnd())
            o.insert(QStringLiteral("withdrawAt"),
                     now.addMSecs(nextTick + (it.value() - 1) * tickMs).toString(Qt::ISODate));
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
                 {QStringLiteral("available"), from.history && from.history->available()},
                 {QStringLiteral("problem"), from.history ? from.history->problem() : QString()}}},
            {QStringLiteral("objectsEditorOpen"), core.objectsEditorOpen}};
}

void addStatusRoutes(QHttpServer &s, const WebGuard &guard, const WebReadings &from)
{
    s.route(QStringLiteral("/health"), Method::Get, [&runtime = from.runtime] {
        QStringList down;
        for (StationPort *p : runtime.station().ports())
            if (!p->isUp())
                down << QStringLiteral("port %1 (%2): %3")
                            .arg(p->number())
                            .arg(p->description(), p->state());
        if (runtime.core().ending())
            down.prepend(QStringLiteral("the information point is closing"));
        if (down.isEmpty())
            return QHttpServerResponse("text/plain; charset=utf-8", QByteArray("ok\n"));
        return QHttpServerResponse("text/plain; charset=utf-8", (down.join(u'\n') + u'\n').toUtf8(),
                                   Status::ServiceUnavailable);
    });
    s.route(QStringLiteral("/api/status"), Method::Get,
            guard.page([from](const QHttpServerRequest &) { return jsonReply(statusJson(from)); }));
}

} // namespace guidepost
