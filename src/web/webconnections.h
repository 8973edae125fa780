#pragma once
// The web console's listening socket, with bounds on what the web may hold:
// connections in all and per source address, the bytes of requests in
// progress (Qt HttpServer keeps each request whole in memory), the time a
// request may take to arrive and a connection may stay idle, and a reserve
// of file descriptors the web never takes (ports, database, service
// manager). Beyond a bound a connection is refused with 503 (413 for a
// request too large) and the refusal is logged once until things are calm.

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

namespace guidepost {

struct WebLimits
{
    int connections = 256;
    int perSource = 32;
    qint64 bytesPerRequest = 1024 * 1024 + 64 * 1024;
    qint64 bytesInProgress = 16 * 1024 * 1024;
    int requestSeconds = 20;
    int idleSeconds = 60;
    int descriptorReserve = 64;
};

class WebConnections : public QTcpServer
{
    Q_OBJECT
public:
    explicit WebConnections(WebLimits limits = {}, QObject *parent = nullptr);

    // A connection taken over as a WebSocket: no more request timeouts.
    void upgraded(const QHostAddress &peer, quint16 port);

    int open() const;
    qint64 bytesInProgress() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        QHostAddress source;
        qint64 lastActivity = 0;
        qint64 requestStart = -1; // -1: between requests
        qint64 received = 0; // bytes of the request in progress
        bool upgraded = false;
    };
    enum Refusal { TooMany, TooManyFromSource, NoDescriptors, TooLarge, Memory, Slow, Count };

    void sweep();
    void refuse(qintptr descriptor, Refusal why, const QHostAddress &from);
    void cut(Connection &c, Refusal why, bool tellClient);
    void note(Refusal why, const QHostAddress &from);
    Connection *find(QTcpSocket *socket);

    WebLimits limits_;
    int descriptorLimit_;
    QList<Connection> connections_;
    QElapsedTimer clock_;
    QTimer sweepTimer_;
    bool told_[Count] = {};
    qint64 lastRefusal_ = 0;
};

// Raises this process's soft limit of open files to its hard limit; returns
// the limit in force.
int raiseDescriptorLimit();

} // namespace guidepost
