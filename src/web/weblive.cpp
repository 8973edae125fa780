/*
 * Pushes each recorded packet as JSON text to the browsers connected by WebSocket. The route lets
 * an upgrade request through or writes a refusal, accept checks the finished connection again and
 * adds it to sockets_, and send passes every packet on to that list. The recorder's signal is
 * connected only while there are readers, and a timer drops those whose session has ended. Entries
 * hold a QPointer that turns null when a socket deletes itself, so both loops over the list clear
 * out dead entries as they go.
 */
#include "web/weblive.h"

#include "history/historyrecorder.h"
#include "web/weblog.h"
#include "web/webroutes.h"
#include "web/webtrafficapi.h"

#include <QHttpServer>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QWebSocket>

#include <utility>

namespace guidepost {

// The route's handler captures the guard by reference, so the guard must outlive the routes. The
// timer is only set up here; accept starts it with the first reader.
WebLive::WebLive(WebRoutes &routes, HistoryRecorder &recorder, QObject *parent)
    : QObject(parent)
    , server_(routes.server())
    , guard_(routes.guard())
    , recorder_(recorder)
{
    QHttpServer &server = routes.server();
    const WebGuard &guard = routes.guard();
    // Qt hands a WebSocket upgrade over only when a route takes the request
    // and writes nothing; a refusal is written here and the socket is closed
    // again in accept.
    routes.socket(QStringLiteral("/api/traffic/live"), [&guard](const QHttpServerRequest &r,
                                                                QHttpServerResponder &&responder) {
        if (r.value("upgrade").compare("websocket", Qt::CaseInsensitive) != 0) {
            responder.write(QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                                       QStringLiteral("A WebSocket is needed")}}),
                            QHttpServerResponder::StatusCode::BadRequest);
            return;
        }
        if (auto refusal = guard.refuse(r, WebGuard::Page)) {
            responder.write(QJsonDocument(QJsonObject{
                                {QStringLiteral("error"), QStringLiteral("Log in first")}}),
                            QHttpServerResponder::StatusCode::Unauthorized);
            return;
        }
    });
    connect(&server, &QHttpServer::newWebSocketConnection, this, &WebLive::accept);
    sessionCheck_.setInterval(sessionCheckMs);
    connect(&sessionCheck_, &QTimer::timeout, this, &WebLive::closeEndedSessions);
}

// Can be called repeatedly with the same value: feed_ tells whether the connection exists, so a
// second reader does not connect the signal twice and get every packet double. On disconnecting,
// feed_ is emptied so that a later call can connect again.
void WebLive::listen(bool on)
{
    // Each packet crosses to this thread only while a reader waits for it.
    if (on && !feed_)
        feed_ = connect(&recorder_, &HistoryRecorder::packetRecorded, this, &WebLive::send);
    else if (!on && feed_)
        disconnect(std::exchange(feed_, {}));
}

WebLive::~WebLive()
{
    for (const Reader &r : std::as_const(sockets_))
        if (r.socket)
            r.socket->abort();
}

void WebLive::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (server_.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> ws = server_.nextPendingWebSocketConnection();
        const QNetworkRequest req = ws->request();
        const QByteArray session = WebGuard::sessionOfCookie(req.rawHeader("Cookie"));
        // A page of another site cannot open the feed: its Origin differs.
        const bool sameOrigin = WebGuard::sameOrigin(req.rawHeader("Origin"),
                                                     req.rawHeader("Host"));
        const bool loggedIn = guard_.auth().validSession(session);
        const bool allowed = req.url().path() == QLatin1String("/api/traffic/live") && sameOrigin
                             && (loggedIn || guard_.publicPages());
        if (!allowed) {
            ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Log in first"));
            // Deleted later from the event loop, not at the end of this scope, since the close
            // just begun still uses the socket.
            ws.release()->deleteLater();
            continue;
        }
        QWebSocket *s = ws.release();
        s->setParent(this);
        Q_EMIT upgraded(s->peerAddress(), s->peerPort());
        // The socket deletes itself once disconnected; the list is not told, but its QPointer
        // becomes null.
        connect(s, &QWebSocket::disconnected, s, &QObject::deleteLater);
        // An empty session marks a reader let in by public pages, which closeEndedSessions leaves
        // alone; one who is logged in is bound to the session even when the pages are public.
        sockets_.append({s, loggedIn ? session : QByteArray()});
        listen(true);
        if (!sessionCheck_.isActive())
            sessionCheck_.start();
    }
}

void WebLive::send(const PacketRecord &record)
{
    // Runs on every way out, including the early return, so the feed is cut as soon as a pass
    // leaves no readers. The timer stops by itself at its next tick.
    const auto idle = qScopeGuard([this] {
        if (sockets_.isEmpty())
            listen(false);
    });
    if (sockets_.isEmpty())
        return;
    const QString text = QString::fromUtf8(
        QJsonDocument(packetJson(record)).toJson(QJsonDocument::Compact));
    // i advances only past an entry that stays; after removeAt the next entry has moved to the
    // same index.
    for (qsizetype i = 0; i < sockets_.size();) {
        QWebSocket *s = sockets_.at(i).socket;
        if (!s) {
            sockets_.removeAt(i);
            continue;
        }
        // A reader that does not read would hold every packet in memory. A
        // burst of packets is handed to the kernel first: only what it does
        // not take counts.
        if (s->bytesToWrite() > maxQueuedBytes)
            s->flush();
        // Tested before the new text is added, so the queue may exceed the limit by one message
        // until the next packet.
        if (s->bytesToWrite() > maxQueuedBytes) {
            qCInfo(lcWeb) << "Live reader at" << s->peerAddress().toString()
                          << "does not keep up: closed";
            // abort drops the connection at once, where close would first have to get its frame
            // through to a reader that is not reading.
            s->abort();
            sockets_.removeAt(i);
            continue;
        }
        s->sendTextMessage(text);
        ++i;
    }
}

void WebLive::closeEndedSessions()
{
    for (qsizetype i = 0; i < sockets_.size();) {
        const Reader &r = sockets_.at(i);
        if (!r.socket) {
            sockets_.removeAt(i);
            continue;
        }
        // The reference r points into sockets_, so it must not be used after removeAt.
        if (!r.session.isEmpty() && !guard_.auth().sessionAlive(r.session)) {
            r.socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                            QStringLiteral("The session has ended"));
            sockets_.removeAt(i);
            continue;
        }
        ++i;
    }
    if (sockets_.isEmpty()) {
        sessionCheck_.stop();
        listen(false);
    }
}

} // namespace guidepost
