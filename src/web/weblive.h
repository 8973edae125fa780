#pragma once
// The live feed of the web console's Traffic page: a WebSocket at
// /api/traffic/live, open to a page of the same origin that may see the
// pages; every packet the recorder records is sent to each as JSON. A
// reader is closed when its session ends or when it does not keep up.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QHttpServer;
class QWebSocket;

namespace guidepost {

class HistoryRecorder;
class WebGuard;
class WebRoutes;
struct PacketRecord;

class WebLive : public QObject
{
    Q_OBJECT
public:
    // What may wait unsent for one reader before it is dropped.
    static constexpr qint64 maxQueuedBytes = 1024 * 1024;
    static constexpr int sessionCheckMs = 1000;

    // Adds the feed's route and takes its WebSocket connections.
    WebLive(WebRoutes &routes, HistoryRecorder &recorder, QObject *parent = nullptr);
    ~WebLive() override;

Q_SIGNALS:
    // A reader's connection is a WebSocket from now on.
    void upgraded(const QHostAddress &peer, quint16 port);

private:
    void accept();
    void send(const PacketRecord &record);
    void closeEndedSessions();
    void listen(bool on);

    QHttpServer &server_;
    const WebGuard &guard_;
    struct Reader
    {
        QPointer<QWebSocket> socket;
        QByteArray session; // empty: public pages, no login
    };
    QList<Reader> sockets_;
    QTimer sessionCheck_;
    HistoryRecorder &recorder_;
    QMetaObject::Connection feed_;
};

} // namespace guidepost
