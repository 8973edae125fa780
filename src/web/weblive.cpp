#include "web/weblive.h"

#include "history/historyrecorder.h"
#include "web/webguard.h"
#include "web/webtrafficapi.h"

#include <QHttpServer>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QWebSocket>

namespace guidepost {

WebLive::WebLive(QHttpServer &server, const WebGuard &guard, HistoryRecorder &recorder,
                 QObject *parent)
    : QObject(parent)
    , server_(server)
    , guard_(guard)
{
    // Qt hands a WebSocket upgrade over only when a route takes the request
    // and writes nothing; a refusal is written here and the socket is closed
    // again in accept.
    server.route(
        QStringLiteral("/api/traffic/live"), QHttpServerRequest::Method::Get,
        [&guard](const QHttpServerRequest &r, QHttpServerResponder &&responder) {
            if (r.value("upgrade").compare("websocket", Qt::CaseInsensitive) != 0) {
                responder.write(
                    QJsonDocument(QJsonObject{
                        {QStringLiteral("error"), QStringLiteral("A WebSocket is needed")}}),
                    QHttpServerResponder::StatusCode::BadRequest);
                return;
            }
            if (auto refusal = guard.refuse(r, false)) {
                responder.write(QJsonDocument(QJsonObject{
                                    {QStringLiteral("error"), QStringLiteral("Log in first")}}),
                                QHttpServerResponder::StatusCode::Unauthorized);
                return;
            }
        });
    connect(&server, &QHttpServer::newWebSocketConnection, this, &WebLive::accept);
    connect(&recorder, &HistoryRecorder::packetRecorded, this, &WebLive::send);
}

WebLive::~WebLive()
{
    for (const QPointer<QWebSocket> &s : std::as_const(sockets_))
        if (s)
            s->abort();
}

void WebLive::accept()
{
    while (server_.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> ws = server_.nextPendingWebSocketConnection();
        const QNetworkRequest req = ws->request();
        QByteArray session;
        for (const QByteArray &part : req.rawHeader("Cookie").split(';')) {
            const QByteArray p = part.trimmed();
            if (p.startsWith(WebGuard::cookieName + '='))
                session = p.mid(WebGuard::cookieName.size() + 1);
        }
        // A page of another site cannot open the feed: its Origin differs.
        const QByteArray origin = req.rawHeader("Origin");
        const QByteArray host = req.rawHeader("Host");
        const bool sameOrigin = origin.isEmpty() || origin == "http://" + host;
        const bool allowed = req.url().path() == QLatin1String("/api/traffic/live") && sameOrigin
                             && (guard_.auth().validSession(session) || guard_.publicPages());
        if (!allowed) {
            ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Log in first"));
            ws.release()->deleteLater();
            continue;
        }
        QWebSocket *s = ws.release();
        s->setParent(this);
        connect(s, &QWebSocket::disconnected, s, &QObject::deleteLater);
        sockets_.append(s);
    }
}

void WebLive::send(const PacketRecord &record)
{
    if (sockets_.isEmpty())
        return;
    const QString text = QString::fromUtf8(
        QJsonDocument(packetJson(record)).toJson(QJsonDocument::Compact));
    for (qsizetype i = 0; i < sockets_.size();) {
        QWebSocket *s = sockets_.at(i);
        if (!s) {
            sockets_.removeAt(i);
            continue;
        }
        s->sendTextMessage(text);
        ++i;
    }
}

} // namespace guidepost
