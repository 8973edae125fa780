/*
 * Keeps a line-based TCP session with an APRS-IS server: it logs in, turns received lines into
 * packets and writes outgoing ones. The socket's signals drive it: a new connection sends the
 * login line, arriving data is cut up by takeLines, and the server's "# logresp" line decides
 * whether transmit may write. Errors, disconnection and silence all end in lost, which stops the
 * timers and clears the login flags before it tells the base class.
 */
#include "station/aprsisport.h"

#include "station/stationlog.h"

namespace guidepost {

namespace {
// Bounds the unfinished remainder kept between reads, not the length of a completed line.
constexpr qsizetype maxLine = 4096;
}

AprsIsPort::AprsIsPort(int number, const QString &host, quint16 port, const QString &callsign,
                       const QString &passcode, const QString &filter, QObject *parent)
    : ReconnectingPort(number, parent)
    , host_(host)
    , port_(port)
    , callsign_(callsign)
    , passcode_(passcode)
    , filter_(filter)
{
    keepalive_.setInterval(5 * 60'000);
    silence_.setInterval(3 * 60'000);
    silence_.setSingleShot(true);
    connect(&keepalive_, &QTimer::timeout, this, [this] {
        if (socket_.state() == QAbstractSocket::ConnectedState)
            socket_.write("#keepalive\r\n");
    });
    connect(&silence_, &QTimer::timeout, this,
            [this] { lost(QStringLiteral("nothing heard from %1:%2").arg(host_).arg(port_)); });
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        // A partial line or login state from the previous connection must not carry over into this
        // one.
        pending_.clear();
        loggedIn_ = verified_ = false;
        socket_.write(loginLine(callsign_, passcode_, filter_));
        qCInfo(lcStationAprsIs).noquote()
            << "Port" << this->number() << "logging in as" << callsign_ << "(passcode not shown)"
            << (filter_.isEmpty() ? QStringLiteral("without a filter")
                                  : QStringLiteral("with filter ") + filter_);
        setState(QStringLiteral("logging in to %1:%2").arg(host_).arg(port_));
        keepalive_.start();
        silence_.start();
    });
    connect(&socket_, &QTcpSocket::readyRead, this, &AprsIsPort::readLines);
    connect(&socket_, &QTcpSocket::disconnected, this,
            [this] { lost(QStringLiteral("connection to %1:%2 lost").arg(host_).arg(port_)); });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        lost(QStringLiteral("%1:%2: %3").arg(host_).arg(port_).arg(socket_.errorString()));
    });
}

AprsIsPort::~AprsIsPort()
{
    // The socket dies after the timers and reports its disconnection while
    // it does; that must not reach a port that is half gone.
    socket_.disconnect(this);
}

QString AprsIsPort::description() const
{
    return QStringLiteral("aprs-is:%1:%2").arg(host_).arg(port_);
}

// For DL0GP without a passcode the line starts "user DL0GP pass -1 vers UI-Guidepost"; -1 is the
// customary APRS-IS passcode for a receive-only login.
QByteArray AprsIsPort::loginLine(const QString &callsign, const QString &passcode,
                                 const QString &filter)
{
    QByteArray line = "user " + callsign.toLatin1() + " pass "
                      + (passcode.isEmpty() ? QByteArray("-1") : passcode.toLatin1())
                      + " vers UI-Guidepost "
                      + QByteArray::number(GUIDEPOST_VERSION_MAJOR) + '.'
                      + QByteArray::number(GUIDEPOST_VERSION_MINOR) + '.'
                      + QByteArray::number(GUIDEPOST_VERSION_PATCH);
    if (!filter.isEmpty())
        line += " filter " + filter.toLatin1();
    return line + "\r\n";
}

void AprsIsPort::connectNow()
{
    if (!transmitBlock().isEmpty()) {
        // Even a login line is a transmission under the callsign.
        setState(QStringLiteral("not connecting: ") + transmitBlock());
        return;
    }
    setState(QStringLiteral("connecting to %1:%2").arg(host_).arg(port_));
    // Drops any connection or attempt still open, because connectToHost needs an unconnected
    // socket.
    socket_.abort();
    socket_.connectToHost(host_, port_);
}

void AprsIsPort::lost(const QString &why)
{
    keepalive_.stop();
    silence_.stop();
    loggedIn_ = verified_ = false;
    socket_.abort();
    connectionLost(why);
}

// Takes the completed lines off pending and leaves the unfinished tail for the next read:
// "#a\r\n\r\nDL0" yields "#a", skips the empty line and keeps "DL0".
QList<QByteArray> AprsIsPort::takeLines(QByteArray &pending)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = pending.indexOf('\n', start);
        if (nl < 0)
            break;
        QByteArray line = pending.mid(start, nl - start);
        start = nl + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    pending.remove(0, start);
    // An overlong tail is dropped whole, so input without an LF cannot grow the buffer without
    // end.
    if (pending.size() > maxLine)
        pending.clear();
    return lines;
}

void AprsIsPort::readLines()
{
    pending_ += socket_.readAll();
    // Any data, server comments included, restarts the single-shot timer and so moves the silence
    // limit three minutes ahead.
    silence_.start();
    for (const QByteArray &line : takeLines(pending_)) {
        if (line.startsWith('#')) {
            if (line.startsWith("# logresp")) {
                const QList<QByteArray> words = line.simplified().split(' ');
                loggedIn_ = true;
                // In "# logresp DL0GP verified, ..." the verdict is word 3; startsWith tolerates
                // the comma and does not match "unverified".
                verified_ = words.size() > 3 && words.at(3).startsWith("verified");
                connectionUp(verified_
                                 ? QStringLiteral("logged in to %1:%2 as %3").arg(host_).arg(port_).arg(callsign_)
                                 : QStringLiteral("logged in to %1:%2 unverified: receive only "
                                                  "(set PASSCODE= in [APRS-IS])")
                                       .arg(host_)
                                       .arg(port_));
            }
            continue;
        }
        if (const auto p = parseTnc2(line))
            Q_EMIT received(*p);
    }
}

// Replaces the whole path, digipeaters included, in a copy; the caller's packet keeps its own.
Packet AprsIsPort::adapt(const Packet &packet) const
{
    Packet p = packet;
    p.path = QStringList{QStringLiteral("TCPIP*")};
    return p;
}

// True means that the socket took the bytes into its buffer, not that the server has them.
bool AprsIsPort::transmit(const Packet &packet)
{
    if (socket_.state() != QAbstractSocket::ConnectedState || !loggedIn_ || !verified_)
        return false;
    return socket_.write(toTnc2(packet) + "\r\n") > 0;
}

// Blocks for at most two seconds, and not at all when nothing is waiting or the link is down.
void AprsIsPort::flush()
{
    if (socket_.state() == QAbstractSocket::ConnectedState && socket_.bytesToWrite() > 0)
        socket_.waitForBytesWritten(2000);
}

} // namespace guidepost
