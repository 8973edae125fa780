#pragma once
// The live feed of the web console's Traffic page: a WebSocket at
// /api/traffic/live, open to a page of the same origin that may see the
// pages; every packet the recorder records is sent to each as JSON.

#include <QList>
#include <QObject>
#include <QPointer>

class QHttpServer;
class QWebSocket;

namespace guidepost {

class HistoryRecorder;
class WebGuard;
struct PacketRecord;

class WebLive : public QObject
{
    Q_OBJECT
public:
    // Adds the feed's route to server and takes its WebSocket connections.
    WebLive(QHttpServer &server, const WebGuard &guard, HistoryRecorder &recorder,
            QObject *parent = nullptr);
    ~WebLive() override;

private:
    void accept();
    void send(const PacketRecord &record);

    QHttpServer &server_;
    const WebGuard &guard_;
    QList<QPointer<QWebSocket>> sockets_;
};

} // namespace guidepost
