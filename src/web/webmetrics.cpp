/*
 * Writes the station's counters and gauges as one text page and serves it to monitoring tools.
 * metricsText reads the station, the recorder, the core and the history in one go, family by
 * family. The route first settles who is asking, by the page login or else by Basic authorization,
 * and only then has the text built through onStation, as the readings come from live station
 * objects.
 */
#include "web/webmetrics.h"

#include "core/guidepostcore.h"
#include "core/runtime.h"
#include "history/history.h"
#include "history/historyrecorder.h"
#include "station/ports/port.h"
#include "station/station.h"
#include "web/weblog.h"
#include "web/webreply.h"
#include "web/webroutes.h"

#include <QHttpServer>
#include <QMap>

namespace guidepost {

namespace {

// Backslashes go first. A quote becomes a backslash and a quote; were the quotes replaced before,
// that new backslash would be doubled and the bare quote would end the label value early.
QString labelValue(QString v)
{
    v.replace(u'\\', QLatin1String("\\\\"));
    v.replace(u'"', QLatin1String("\\\""));
    v.replace(u'\n', QLatin1String("\\n"));
    return v;
}

} // namespace

// Must run where the station may be read. The history may be null; the other sources are used
// without a check. A family without samples still gets its two header lines.
QByteArray metricsText(const WebReadings &from)
{
    Station &station = from.runtime.station();
    GuidepostCore &core = from.runtime.core();
    QString out;
    out.reserve(4096);
    // Call once per family, right before its samples: the format wants all the lines of a family
    // together under one HELP and TYPE.
    auto family = [&out](const char *name, const char *type, const char *help) {
        out += QStringLiteral("# HELP %1 %2\n# TYPE %1 %3\n")
                   .arg(QLatin1String(name), QLatin1String(help), QLatin1String(type));
    };
    // Labels come ready escaped and without braces. With labels port="1" and value 5 the line ends
    // in {port="1"} 5; with no labels the braces are left out as well.
    auto sample = [&out](const char *name, const QString &labels, qint64 value) {
        out += QLatin1String(name);
        if (!labels.isEmpty())
            out += u'{' + labels + u'}';
        out += u' ' + QString::number(value) + u'\n';
    };
    // Sorted by port number, so the lines keep their order from one reading to the next. The
    // per-port packet counters below are listed from this map, so a count for a port the station
    // does not have is not shown.
    QMap<int, QString> descriptions;
    for (StationPort *p : station.ports())
        descriptions.insert(p->number(), p->description());
    // The description is filled in last. Put in before the port number, a %2 inside it would be
    // taken for a place to fill.
    auto portLabel = [&descriptions](int port) {
        return QStringLiteral("port=\"%1\",description=\"%2\"")
            .arg(port)
            .arg(labelValue(descriptions.value(port)));
    };
    family("guidepost_packets_received_total", "counter", "Packets received, per port.");
    // A port the recorder has no count for reads as 0, so its series is there from the start
    // instead of appearing with the first packet.
    for (auto it = descriptions.cbegin(); it != descriptions.cend(); ++it)
        sample("guidepost_packets_received_total", portLabel(it.key()),
               qint64(from.recorder.receivedPerPort().value(it.key())));
    family("guidepost_packets_sent_total", "counter", "Packets sent, per port.");
    for (auto it = descriptions.cbegin(); it != descriptions.cend(); ++it)
        sample("guidepost_packets_sent_total", portLabel(it.key()),
               qint64(from.recorder.sentPerPort().value(it.key())));
    family("guidepost_queries_answered_total", "counter", "Queries answered, per command.");
    const QMap<QString, quint64> &q = from.recorder.queriesPerCommand();
    // Commands come from the recorder's own map, so one that has no entry there has no line. The
    // name is escaped, as it goes into a label.
    for (auto it = q.cbegin(); it != q.cend(); ++it)
        sample("guidepost_queries_answered_total",
               QStringLiteral("command=\"%1\"").arg(labelValue(it.key())), qint64(it.value()));
    const StationCounters &c = station.counters();
    family("guidepost_acks_received_total", "counter", "Acks received for our messages.");
    sample("guidepost_acks_received_total", QString(), qint64(c.acksReceived));
    family("guidepost_acks_sent_total", "counter", "Acks sent for messages to the station.");
    sample("guidepost_acks_sent_total", QString(), qint64(c.acksSent));
    family("guidepost_message_retries_total", "counter", "Message copies sent again.");
    sample("guidepost_message_retries_total", QString(), qint64(c.retries));
    family("guidepost_messages_given_up_total", "counter", "Messages given up without an ack.");
    sample("guidepost_messages_given_up_total", QString(), qint64(c.givenUp));
    family("guidepost_loop_guard_refused_total", "counter",
           "Messages acked and not answered by the loop guard.");
    sample("guidepost_loop_guard_refused_total", QString(), qint64(c.loopGuardRefused));
    // Read once for both families, so the dropped and entries values of a table belong to the same
    // moment. Two loops are needed because the samples of two families may not be mixed.
    const QList<SenderTable> tables = station.senderTables();
    family("guidepost_sender_table_dropped_total", "counter",
           "Entries of a per-sender table dropped to keep its size bound.");
    for (const SenderTable &t : tables)
        sample("guidepost_sender_table_dropped_total",
               QStringLiteral("table=\"%1\"").arg(QLatin1String(t.name)), qint64(t.dropped));
    family("guidepost_sender_table_entries", "gauge", "Entries of a per-sender table.");
    for (const SenderTable &t : tables)
        sample("guidepost_sender_table_entries",
               QStringLiteral("table=\"%1\"").arg(QLatin1String(t.name)), t.entries);
    family("guidepost_announcements_total", "counter", "Announcements of info objects heard of.");
    sample("guidepost_announcements_total", QString(), qint64(core.service.announcements));
    family("guidepost_messages_waiting", "gauge", "Messages waiting for an ack.");
    sample("guidepost_messages_waiting", QString(), station.waitingMessages().size());
    family("guidepost_objects_on_air", "gauge", "Objects on the air.");
    sample("guidepost_objects_on_air", QString(), station.objectsOnAir().size());
    family("guidepost_objects_stored", "gauge", "Info objects in the store.");
    sample("guidepost_objects_stored", QString(), core.store.count());
    family("guidepost_port_up", "gauge", "1 when the port moves packets.");
    // Asks each port itself, so a port that is down still gives a line, with 0.
    for (StationPort *p : station.ports())
        sample("guidepost_port_up", portLabel(p->number()), p->isUp() ? 1 : 0);
    family("guidepost_database_errors_total", "counter", "Failed history database operations.");
    // Without a history this is 0 while guidepost_database_up is 0 too, so no errors alone does
    // not mean the database is being written.
    sample("guidepost_database_errors_total", QString(),
           from.history ? qint64(from.history->errorCount()) : 0);
    family("guidepost_database_up", "gauge", "1 when the history database is written.");
    sample("guidepost_database_up", QString(), from.history && from.history->healthy() ? 1 : 0);
    family("guidepost_uptime_seconds", "gauge", "Seconds since the console started.");
    sample("guidepost_uptime_seconds", QString(),
           from.started.secsTo(QDateTime::currentDateTimeUtc()));
    return out.toUtf8();
}

// The readings are copied into the handler, so the caller's struct need not last. routes and its
// guard are held by reference and must outlive the route.
void addMetricsRoutes(WebRoutes &routes, const WebReadings &from)
{
    // Open, for its own check: a page's login or a monitoring tool's Basic
    // authorization.
    const WebGuard &guard = routes.guard();
    routes.open(QStringLiteral("/metrics"), QHttpServerRequest::Method::Get,
                [&routes, &guard, from](const QHttpServerRequest &r) {
                    // An accepted page login skips this whole block. Basic authorization is looked
                    // at only after the guard has refused.
                    if (auto refusal = guard.refuse(r, WebGuard::Page)) {
                        const QByteArray authorization = r.value("authorization");
                        const QString source = r.remoteAddress().toString();
                        int retryAfter = 0;
                        if (!guard.auth().basicAuthorized(authorization, source, &retryAfter)) {
                            // A source that has to wait gets 429 and the seconds to wait, without
                            // the WWW-Authenticate challenge that would ask it for the password
                            // again at once.
                            if (retryAfter > 0) {
                                QHttpServerResponse slow = errorReply(
                                    QHttpServerResponder::StatusCode::TooManyRequests,
                                    QStringLiteral("Too many failed logins: try again in %1 s")
                                        .arg(retryAfter));
                                slow.setHeader("Retry-After", QByteArray::number(retryAfter));
                                return slow;
                            }
                            // Clients commonly send a first request without credentials and wait
                            // for the challenge, so only a request that did carry some is logged
                            // as a failed login.
                            if (!authorization.isEmpty())
                                qCWarning(lcWeb).noquote() << "Failed metrics login from" << source;
                            // The guard's own refusal goes back with the challenge added, which
                            // tells the client that a password by Basic is accepted here.
                            refusal->setHeader("WWW-Authenticate", "Basic realm=\"guidepost\"");
                            // A QHttpServerResponse cannot be copied, so it is moved out of the
                            // refusal.
                            return std::move(*refusal);
                        }
                    }
                    // Reached only once the request is authorized, so a refused one costs the
                    // station's thread nothing. The readings are copied again for the work done
                    // there.
                    return routes.onStation([from] {
                        return QHttpServerResponse("text/plain; version=0.0.4; charset=utf-8",
                                                   metricsText(from));
                    });
                });
}

} // namespace guidepost
