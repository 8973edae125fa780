/*
 * Rebuilds the conversation with one station from the packet history, and hands new messages to
 * the station's queue. The GET route checks the callsign, copies what it needs from the station's
 * thread, has the history written out, then lets conversation() turn the stored rows into lines
 * with their state. The POST route checks the input, then whether the station may transmit, picks
 * a port and queues the text. Both ask whyNotTransmitting, so the page and the send button go by
 * the same rule. They share the sent counter, which POST raises and GET reports.
 */
#include "web/webmessageapi.h"

#include "base/text.h"
#include "core/guidepostcore.h"
#include "core/runtime.h"
#include "history/historyreads.h"
#include "station/codec/aprs.h"
#include "station/parts/heardstations.h"
#include "station/ports/port.h"
#include "station/station.h"
#include "web/webdecode.h"
#include "web/weblog.h"
#include "web/webreply.h"
#include "web/webroutes.h"
#include "web/webtrafficapi.h"

#include <QHttpServer>
#include <QJsonArray>
#include <QUrlQuery>

#include <cstdlib>

namespace guidepost {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// Long enough for a few messages; the queue splits it at words.
constexpr int maxMessageLength = 3 * aprs::maxMessageText;
// Limits the packet rows and the query records alike, so both are read to the same depth.
constexpr int conversationLines = 400;

// Whole seconds with a trailing Z. Rows of the same second show the same time, so only the order
// of the array tells which came first.
QString isoUtc(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

// A port the station may transmit on now: up, and not receive only.
bool sends(const StationPort &p)
{
    return p.state().phase == PortState::Phase::Up;
}

// A peer's callsign from a query or body, upper case; empty when it is none.
QString peerCallsign(const QString &raw)
{
    const QString call = raw.trimmed().toUpper();
    return aprs::isValidSourceCallsign(call) ? call : QString();
}

// Works in two passes. The first turns rows into lines, folds repeated copies into the first one
// and marks acks and rejects on the message they name. The second settles what became of our
// numbered messages, which is known only once all the rows have been seen. Matching looks back
// over lines already appended, so the rows have to come oldest first.
QJsonArray conversation(History &history, const QString &station, const QString &peer,
                        const QList<WaitingMessage> &waiting)
{
    struct Line
    {
        QJsonObject json;
        QString line; // our message's line, to count its copies
        QString number;
        bool ours = false;
    };
    QList<Line> lines;
    // What the information point answered, from its own record of queries:
    // a query it did not answer was refused (the loop guard) or asked for
    // nothing it has.
    const QList<QueryRecord> queries = queriesOf(history, peer, conversationLines);
    // Each record answers one query: the nearest in time not taken yet.
    QList<bool> taken(queries.size(), false);
    // Picks the record nearest in time, at most 5000 ms away on either side, whose command begins
    // the heard text. With records at 12:00:00 and 12:00:04, a query heard at 12:00:01 takes the
    // first (1000 ms against 3000 ms), and the same query at 12:00:03 then gets the second. The
    // pointer leads into queries, so it is good only until conversation() returns.
    auto answerTo = [&](const PacketRecord &heard, const QString &text) -> const QueryRecord * {
        qsizetype best = -1;
        for (qsizetype i = 0; i < queries.size(); ++i) {
            const qint64 apart = std::abs(queries.at(i).time.msecsTo(heard.time));
            if (taken.at(i) || apart > 5000
                || !text.startsWith(queries.at(i).command, Qt::CaseInsensitive))
                continue;
            // Newest first: on a tie the later index, the older record, wins.
            if (best < 0 || apart <= std::abs(queries.at(best).time.msecsTo(heard.time)))
                best = i;
        }
        if (best < 0)
            return nullptr;
        // Without this, the same query sent twice within seconds would show one record's answer on
        // both lines.
        taken[best] = true;
        return &queries.at(best);
    };
    for (const PacketRow &row : conversationWith(history, station, peer, conversationLines)) {
        const DecodedPacket d = decodeLine(row.record.text);
        const bool tx = row.record.transmitted;
        // Another station's messages reach us only when addressed to us or
        // the loopback; the line's addressee tells.
        if (d.type != QLatin1String("message") && d.type != QLatin1String("query")
            && d.type != QLatin1String("ack") && d.type != QLatin1String("rej"))
            continue;
        // Only our own rows are folded. A station that repeats its message gets a line for each
        // copy heard.
        if (tx && !lines.isEmpty()) {
            // A repeated copy of one of our messages: counted, not listed.
            auto same = std::find_if(lines.rbegin(), lines.rend(), [&](const Line &l) {
                return l.ours && l.line == row.record.text;
            });
            // The number is what makes equal text a repeat: without one, the same words sent twice
            // are two messages. Once acked, a message takes no more copies, and the same text
            // starts a new line.
            if (same != lines.rend() && !same->number.isEmpty()
                && !same->json.value(QStringLiteral("acked")).toBool()) {
                // Three transmissions without an ack give one line with copies 3. Its time and
                // port stay those of the first.
                same->json.insert(QStringLiteral("copies"),
                                  same->json.value(QStringLiteral("copies")).toInt() + 1);
                continue;
            }
        }
        if (!tx && (d.type == QLatin1String("ack") || d.type == QLatin1String("rej"))) {
            // Searched from the newest line back, so when a number has been used twice the ack
            // goes to the latest message that carries it. The ack is also listed as a line of its
            // own, below.
            for (auto it = lines.rbegin(); it != lines.rend(); ++it)
                if (it->ours && it->number == d.number) {
                    it->json.insert(d.type == QLatin1String("ack") ? QStringLiteral("acked")
                                                                   : QStringLiteral("rejected"),
                                    true);
                    break;
                }
        }
        Line l;
        // Our own acks and rejects are listed as TX but do not count as ours, so they are not
        // folded, matched to an ack or called given up.
        l.ours = tx && (d.type == QLatin1String("message") || d.type == QLatin1String("query"));
        l.line = row.record.text;
        l.number = d.number;
        l.json = QJsonObject{
            {QStringLiteral("time"), isoUtc(row.record.time)},
            {QStringLiteral("direction"), tx ? QStringLiteral("TX") : QStringLiteral("RX")},
            {QStringLiteral("type"), d.type},
            {QStringLiteral("number"), d.number},
            {QStringLiteral("text"), d.text},
            {QStringLiteral("port"), row.record.port},
            {QStringLiteral("copies"), 1}};
        // A received query carries exactly one of the two keys. Messages and our own queries carry
        // neither.
        if (!tx && d.type == QLatin1String("query")) {
            if (const QueryRecord *q = answerTo(row.record, d.text))
                l.json.insert(QStringLiteral("answered"), QJsonArray::fromStringList(q->objects));
            else
                l.json.insert(QStringLiteral("unanswered"), true);
        }
        lines.append(l);
    }
    QJsonArray out;
    for (Line &l : lines) {
        // A message without a number gets no state, as no ack can name it.
        if (l.ours && !l.number.isEmpty() && !l.json.value(QStringLiteral("acked")).toBool()
            && !l.json.value(QStringLiteral("rejected")).toBool()) {
            // Number and addressee must both match, since a message to another station may carry
            // the same number. The list is asked only for lines without an ack or reject, so an
            // ack found in the history outranks it.
            const bool stillOut = std::any_of(
                waiting.cbegin(), waiting.cend(), [&](const WaitingMessage &w) {
                    return w.number == l.number && aprs::sameCallsign(w.addressee, peer);
                });
            l.json.insert(stillOut ? QStringLiteral("waiting") : QStringLiteral("givenUp"), true);
        }
        out.append(l.json);
    }
    return out;
}

} // namespace

QString whyNotTransmitting(Runtime &runtime)
{
    Station &station = runtime.station();
    if (!aprs::isValidCallsign(station.callsign()))
        return QStringLiteral("The station may not transmit: its callsign \"%1\" is not a valid "
                              "callsign (set it in Setup)")
            .arg(station.callsign());
    // One port up is enough. A station with no ports at all ends at the last reason too.
    for (const StationPort *p : station.ports())
        if (sends(*p))
            return {};
    return QStringLiteral("The station may not transmit: no port is up");
}

// The handlers keep references to routes, runtime and sent, and the bare history pointers, so all
// of these must outlive the routes.
void addMessageRoutes(WebRoutes &routes, Runtime &runtime, History *writer, History *history,
                      QAtomicInteger<quint64> &sent)
{
    routes.page(QStringLiteral("/api/conversation"), [&routes, &runtime, writer, history,
                                                      &sent](const QHttpServerRequest &r) {
        const QString raw = r.query().queryItemValue(QStringLiteral("call"), QUrl::FullyDecoded);
        const QString peer = peerCallsign(raw);
        if (peer.isEmpty())
            return errorReply(
                Status::BadRequest,
                QStringLiteral("Not a callsign: %1").arg(printableText(raw.left(20))));
        // Checked before the station's thread is bothered. A null history gives the same reply
        // with no reason after the colon.
        if (!history || !history->available())
            return errorReply(
                Status::ServiceUnavailable,
                QStringLiteral("No history: %1").arg(history ? history->problem() : QString()));
        // What the station holds now, from its thread; the lines from the
        // web's own reading of the history.
        struct Now
        {
            QString callsign;
            QList<WaitingMessage> waiting;
            QString why;
        };
        // Returned by value, so the lists can be read here after the station has moved on. An
        // empty result means the station did not answer.
        const std::optional<Now> now = routes.station().call([&runtime] {
            Station &station = runtime.station();
            return Now{station.callsign(), station.waitingMessages(), whyNotTransmitting(runtime)};
        });
        // The lines are read over another connection than the writer's, so rows not yet written
        // would be absent. The write is asked for only when the station answered.
        if (!now || !writeHistoryNow(routes, writer, history))
            return WebRoutes::stationBusy();
        // mayTransmit holds the reason against sending, so an empty string means yes.
        return jsonReply(
            {{QStringLiteral("call"), peer},
             {QStringLiteral("lines"), conversation(*history, now->callsign, peer, now->waiting)},
             {QStringLiteral("mayTransmit"), now->why},
             {QStringLiteral("sentFromConsole"), qint64(sent.loadRelaxed())}});
    });
    // Uses the station directly, without the call() of the route above, so it has to run on the
    // station's thread.
    routes.change(QStringLiteral("/api/message"), [&runtime, &sent](const QJsonObject &b) {
        const QString raw = b.value(QStringLiteral("to")).toString();
        QString to = peerCallsign(raw);
        if (to.isEmpty())
            return errorReply(
                Status::BadRequest,
                QStringLiteral("Not a callsign: %1").arg(printableText(raw.left(20))));
        // Trimmed first, so blanks alone count as empty and blanks at the ends do not count
        // towards the length. A missing text key reads as empty too.
        const QString text = b.value(QStringLiteral("text")).toString().trimmed();
        if (text.isEmpty())
            return errorReply(Status::BadRequest, QStringLiteral("The message is empty"));
        if (text.size() > maxMessageLength || hasControlCharacters(text))
            return errorReply(Status::BadRequest,
                              QStringLiteral("A message holds at most %1 characters and no "
                                             "control characters")
                                  .arg(maxMessageLength));
        const QString why = whyNotTransmitting(runtime);
        if (!why.isEmpty())
            return errorReply(Status::Conflict, why);
        // Back on the port the station was last heard on, when it sends;
        // else on every port.
        qint16 port = 0;
        // Port 0 stands for every port and remains when the station was not heard or its port is
        // not up. Last heard on port 2 with port 2 down, the message goes out on every port.
        const QList<HeardStation> heard = runtime.station().heardStations();
        const auto last = std::find_if(heard.cbegin(), heard.cend(), [&to](const HeardStation &h) {
            return aprs::sameCallsign(h.callsign, to);
        });
        if (last != heard.cend())
            for (const StationPort *p : runtime.station().ports())
                if (p->number() == last->port && sends(*p))
                    port = qint16(last->port);
        UivAddOn *addOn = runtime.core().host.mUIV.get();
        QString path, type;
        if (!addOn || !addOn->SendMessage(to, path, port, type, text))
            return errorReply(Status::InternalServerError,
                              QStringLiteral("The station did not take the message"));
        // Counted only after the queue took the message. Relaxed order is enough, as nothing else
        // is read on the strength of this number.
        sent.fetchAndAddRelaxed(1);
        qCInfo(lcWeb).noquote() << QStringLiteral("Message to %1 from the web console on %2: %3")
                                       .arg(to,
                                            port ? QStringLiteral("port %1").arg(port)
                                                 : QStringLiteral("every port"),
                                            text);
        return jsonReply(
            {{QStringLiteral("message"), QStringLiteral("Message to %1 queued").arg(to)},
             {QStringLiteral("to"), to},
             {QStringLiteral("port"), port}});
    });
}

} // namespace guidepost
