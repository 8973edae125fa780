/*
 * Takes in the web's TCP connections and decides which of them reach the HTTP server. A new one is
 * checked by its descriptor number, then against the counts in all and per source; one that passes
 * gets an entry in connections_ and is queued as pending. From then on the socket's own signals
 * keep the entry's byte count and times, and a sweep, run each second and before each new
 * connection, removes dead entries and ends slow or idle ones. Nothing is locked, so calls must
 * come from the thread this object lives in.
 */
#include "web/webconnections.h"

#include "web/weblog.h"

#include <QTcpSocket>

#include <sys/resource.h>
#include <unistd.h>

namespace guidepost {

namespace {

// An unlimited or unreadable limit counts as 1048576, and a higher one is cut to that, so the
// result fits an int.
int descriptorLimit()
{
    rlimit l{};
    if (getrlimit(RLIMIT_NOFILE, &l) != 0 || l.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    return int(std::min<rlim_t>(l.rlim_cur, 1 << 20));
}

// The numbers follow the order of the Refusal enum: a value inserted there shifts the texts here.
// Slow falls to the default.
const char *reason(int why)
{
    switch (why) {
    case 0:
        return "too many connections";
    case 1:
        return "too many connections from one address";
    case 2:
        return "few file descriptors left";
    case 3:
        return "a request too large";
    case 4:
        return "too much memory in requests in progress";
    default:
        return "a request or connection too slow";
    }
}

// The whole response is built by hand, because it goes out without the HTTP server. Any status but
// 413 gets the 503 phrase.
QByteArray refusalText(int status)
{
    const QByteArray phrase = status == 413 ? "Payload Too Large" : "Service Unavailable";
    const QByteArray body = "{\"error\":\"" + phrase + "\"}";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + phrase
           + "\r\nContent-Type: application/json\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\nConnection: close\r\n"
           + (status == 503 ? "Retry-After: 5\r\n" : "") + "\r\n" + body;
}

} // namespace

int raiseDescriptorLimit()
{
    rlimit l{};
    if (getrlimit(RLIMIT_NOFILE, &l) == 0 && l.rlim_cur < l.rlim_max) {
        l.rlim_cur = l.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &l) != 0)
            qCWarning(lcWeb) << "Cannot raise the limit of open files";
    }
    return descriptorLimit();
}

// The descriptor limit is read once, here; raising it later has no effect on this object.
WebConnections::WebConnections(WebLimits limits, QObject *parent)
    : QTcpServer(parent)
    , limits_(limits)
    , descriptorLimit_(descriptorLimit())
{
    clock_.start();
    sweepTimer_.setInterval(1000);
    connect(&sweepTimer_, &QTimer::timeout, this, &WebConnections::sweep);
    sweepTimer_.start();
}

int WebConnections::open() const
{
    int n = 0;
    for (const Connection &c : connections_)
        n += c.socket ? 1 : 0;
    return n;
}

qint64 WebConnections::bytesInProgress() const
{
    qint64 n = 0;
    for (const Connection &c : connections_)
        if (c.socket)
            n += c.received;
    return n;
}

WebConnections::Connection *WebConnections::find(QTcpSocket *socket)
{
    for (Connection &c : connections_)
        if (c.socket == socket)
            return &c;
    return nullptr;
}

// The time is taken even when the reason was told already, so a steady run of refusals keeps
// pushing the calm minute away and stays at one line per reason.
void WebConnections::note(Refusal why, const QHostAddress &from)
{
    lastRefusal_ = clock_.elapsed();
    if (told_[why])
        return;
    told_[why] = true;
    const QString source = from.isNull() ? QString()
                                         : QStringLiteral(" (first from %1)").arg(from.toString());
    qCWarning(lcWeb).noquote() << QStringLiteral("Web connections refused or closed for %1%2; told "
                                                 "once until calm")
                                      .arg(QLatin1String(reason(why)), source);
}

// Works on the bare descriptor, which no QTcpSocket owns yet, so it must close it itself.
void WebConnections::refuse(qintptr descriptor, Refusal why, const QHostAddress &from)
{
    note(why, from);
    // A few bytes of refusal, without waiting for the client to read them.
    const QByteArray text = refusalText(503);
    if (::write(int(descriptor), text.constData(), size_t(text.size())) < 0) {
        // The client is gone already; nothing to tell.
    }
    ::close(int(descriptor));
}

// The entry stays in connections_ for a later sweep to remove, so c and a caller's index remain
// valid. Zeroing its bytes takes them out of bytesInProgress at once.
void WebConnections::cut(Connection &c, Refusal why, bool tellClient)
{
    note(why, c.source);
    if (QTcpSocket *s = c.socket) {
        if (tellClient) {
            s->write(refusalText(why == TooLarge ? 413 : 503));
            // abort drops what is still buffered, so the refusal must be pushed to the kernel
            // first.
            s->flush();
        }
        s->abort();
    }
    c.received = 0;
    c.requestStart = -1;
}

void WebConnections::incomingConnection(qintptr descriptor)
{
    // Entries of closed sockets must go before the counts below.
    sweep();
    // The kernel gives the lowest free number: at this one, as many are open.
    if (descriptor >= descriptorLimit_ - limits_.descriptorReserve) {
        // With a limit of 1024 and the default reserve of 64, descriptor 960 is the first refused.
        // The peer is not looked up, so the log names no source.
        refuse(descriptor, NoDescriptors, {});
        return;
    }
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(int(descriptor));
        return;
    }
    const QHostAddress from = socket->peerAddress();
    int fromSource = 0;
    int all = 0;
    for (const Connection &c : std::as_const(connections_)) {
        if (!c.socket)
            continue;
        ++all;
        fromSource += c.source == from ? 1 : 0;
    }
    // The new socket is not in the list yet, hence >=: with 32 per source, the 33rd is refused.
    if (all >= limits_.connections || fromSource >= limits_.perSource) {
        note(all >= limits_.connections ? TooMany : TooManyFromSource, from);
        socket->write(refusalText(503));
        socket->flush();
        socket->abort();
        // The disconnected signal is not yet tied to deleteLater here, so the socket is released
        // by hand.
        socket->deleteLater();
        return;
    }
    // Idle time runs from the accept, so a client that sends nothing is closed as idle, not as
    // slow.
    connections_.append({socket, from, clock_.elapsed(), -1, 0, false});
    // Connected before the HTTP server's own handler, so it runs first and
    // sees what arrived before the server reads it.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        Connection *c = find(socket);
        if (!c)
            return;
        const qint64 now = clock_.elapsed();
        c->lastActivity = now;
        if (c->requestStart < 0)
            c->requestStart = now;
        // Adds what waits in the socket now, which counts on the server emptying it at each
        // readyRead.
        c->received += socket->bytesAvailable();
        if (c->received > limits_.bytesPerRequest) {
            cut(*c, TooLarge, true);
            return;
        }
        // The connection whose bytes pass the common bound is the one cut, not the largest.
        if (bytesInProgress() > limits_.bytesInProgress)
            cut(*c, Memory, true);
    });
    // Outgoing bytes end the request. Until the first of them, the time spent preparing an answer
    // counts towards requestSeconds too.
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket](qint64) {
        if (Connection *c = find(socket)) {
            c->received = 0;
            c->requestStart = -1;
            c->lastActivity = clock_.elapsed();
        }
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    addPendingConnection(socket);
}

void WebConnections::upgraded(const QHostAddress &peer, quint16 port)
{
    for (Connection &c : connections_)
        if (c.socket && c.socket->peerPort() == port && c.socket->peerAddress() == peer) {
            c.upgraded = true;
            c.received = 0;
            c.requestStart = -1;
        }
}

void WebConnections::sweep()
{
    const qint64 now = clock_.elapsed();
    for (qsizetype i = 0; i < connections_.size();) {
        Connection &c = connections_[i];
        // The index moves on only when an entry is kept, as removeAt brings the next one to i.
        if (!c.socket || c.socket->state() == QAbstractSocket::UnconnectedState) {
            connections_.removeAt(i);
            continue;
        }
        if (!c.upgraded) {
            // The sign of requestStart makes slow and idle exclude each other. With the default 20
            // seconds, a request is cut past 20000 ms; an idle connection is closed without a
            // response or a log line.
            const bool slow = c.requestStart >= 0
                              && now - c.requestStart > limits_.requestSeconds * 1000;
            const bool idle = c.requestStart < 0
                              && now - c.lastActivity > limits_.idleSeconds * 1000;
            if (slow)
                cut(c, Slow, true);
            else if (idle)
                c.socket->abort();
        }
        ++i;
    }
    // Calm for a minute: the next refusal is told again.
    if (lastRefusal_ && now - lastRefusal_ > 60'000) {
        std::fill(std::begin(told_), std::end(told_), false);
        lastRefusal_ = 0;
    }
}

} // namespace guidepost
