/*
 * Runs a client session with an APRS-IS server. Once the socket connects, the login line goes out
 * and three timers start; bytes read are cut into lines, which are either server comments or
 * packets handed on through received. Only a login reply for our own callsign brings the port up,
 * and only a verified one lets transmit pass. Timeouts, socket errors and disconnections all end
 * in lost(), which clears the session before it reports the loss.
 */
#include "station/ports/aprsisport.h"

#include "station/common/stationlog.h"

#include <QSignalBlocker>

namespace guidepost {

AprsIsPort::AprsIsPort(int number, const QString &host, quint16 port, const QString &callsign,
                       const QString &passcode, const QString &filter, QObject *parent)
    : ReconnectingPort(number, parent)
    , host_(host)
    , port_(port)
    , callsign_(callsign)
    , passcode_(passcode)
    , filter_(filter)
    , output_(this, &socket_, [this] { return int(socket_.socketDescriptor()); })
{
    keepalive_.setInterval(5 * 60'000);
    silence_.setInterval(3 * 60'000);
    silence_.setSingleShot(true);
    // Separate from the silence timer, which any bytes restart: a server that sends comments but
    // no login reply is still left.
    loginLimit_.setInterval(30'000);
    loginLimit_.setSingleShot(true);
    connect(&loginLimit_, &QTimer::timeout, this, [this] {
        lost(QStringLiteral("no login reply from %1:%2 within %3 s")
                 .arg(host_)
                 .arg(port_)
                 .arg(loginLimit_.interval() / 1000.0));
    });
    connect(&keepalive_, &QTimer::timeout, this, [this] {
        if (socket_.state() == QAbstractSocket::ConnectedState)
            socket_.write("#keepalive\r\n");
    });
    connect(&silence_, &QTimer::timeout, this,
            [this] { lost(QStringLiteral("nothing heard from %1:%2").arg(host_).arg(port_)); });
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        // A new reader, so that half a line from the former link is not joined to the first line
        // of this one.
        reader_ = LineReader(maxLine);
        // Until the login reply sets them again, transmit refuses packets even though the socket
        // is connected.
        loggedIn_ = verified_ = false;
        socket_.write(loginLine(callsign_, passcode_, filter_));
        qCInfo(lcStationAprsIs).noquote()
            << "Port" << this->number() << "logging in as" << callsign_ << "(passcode not shown)"
            << (filter_.isEmpty() ? QStringLiteral("without a filter")
                                  : QStringLiteral("with filter ") + filter_);
        setState(PortState::Phase::LoggingIn,
                 QStringLiteral("logging in to %1:%2").arg(host_).arg(port_));
        keepalive_.start();
        silence_.start();
        loginLimit_.start();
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
    socket_.disconnect();
}

QString AprsIsPort::description() const
{
    return QStringLiteral("aprs-is:%1:%2").arg(host_).arg(port_);
}

QByteArray AprsIsPort::loginLine(const QString &callsign, const QString &passcode,
                                 const QString &filter)
{
    // An empty passcode becomes "-1", the customary value for a receive-only login. With callsign
    // N0CALL the line then starts "user N0CALL pass -1 vers UI-Guidepost", and the filter, if
    // there is one, comes last.
    QByteArray line = "user " + callsign.toLatin1() + " pass "
                      + (passcode.isEmpty() ? QByteArray("-1") : passcode.toLatin1())
                      + " vers UI-Guidepost " + QByteArray::number(GUIDEPOST_VERSION_MAJOR) + '.'
                      + QByteArray::number(GUIDEPOST_VERSION_MINOR) + '.'
                      + QByteArray::number(GUIDEPOST_VERSION_PATCH);
    if (!filter.isEmpty())
        line += " filter " + filter.toLatin1();
    return line + "\r\n";
}

void AprsIsPort::connectNow()
{
    // Checked at each attempt. No socket activity follows a block, so lifting it later does not
    // connect by itself; connectNow has to be called again.
    if (!transmitBlock().isEmpty()) {
        // Even a login line is a transmission under the callsign.
        setState(PortState::Phase::Ended, QStringLiteral("not connecting: ") + transmitBlock());
        return;
    }
    setState(PortState::Phase::Connecting,
             QStringLiteral("connecting to %1:%2").arg(host_).arg(port_));
    // connectToHost needs an unconnected socket, so whatever is left of an earlier attempt is
    // ended first.
    socket_.abort();
    socket_.connectToHost(host_, port_);
}

void AprsIsPort::lost(const QString &why)
{
    // The timers stop first, so that none of them reports the same loss again while the port
    // waits.
    keepalive_.stop();
    silence_.stop();
    loginLimit_.stop();
    loggedIn_ = verified_ = false;
    output_.drop(QStringLiteral("link lost"));
    {
        // Its disconnection is this loss, not another one.
        const QSignalBlocker quiet(socket_);
        socket_.abort();
    }
    connectionLost(why);
}

void AprsIsPort::readLines()
{
    // Any bytes count as a sign of life, even part of a line or a comment.
    silence_.start();
    // Comparing the count before and after gives one warning for each read, however many lines
    // were dropped in it.
    const qsizetype droppedBefore = reader_.dropped();
    for (const QByteArray &l : reader_.feed(socket_.readAll()))
        line(l);
    if (reader_.dropped() != droppedBefore)
        qCWarning(lcStationAprsIs)
            << "Port" << number() << "dropped a line longer than" << maxLine << "bytes";
}

void AprsIsPort::line(const QByteArray &line)
{
    // Server comments never reach received, and of them only the login reply is read. Other lines
    // that do not parse as a packet are passed over silently.
    if (line.startsWith('#')) {
        if (line.startsWith("# logresp"))
            loginReply(line);
        return;
    }
    if (auto p = parseTnc2(line))
        received(std::move(*p));
}

void AprsIsPort::loginReply(const QByteArray &line)
{
    // "# logresp CALL verified, server NAME" or "... unverified, ...".
    const QList<QByteArray> words = line.simplified().split(' ');
    // In "# logresp N0CALL verified, server X" word 2 is the callsign and word 3 is "verified,".
    // value() yields an empty word for a short line, which then fails the comparison.
    const QString call = QString::fromLatin1(words.value(2));
    // A reply passed over here leaves the login limit running.
    if (call.compare(callsign_, Qt::CaseInsensitive) != 0) {
        qCWarning(lcStationAprsIs).noquote()
            << QStringLiteral("Port %1: a login reply for %2, not for %3, passed over")
                   .arg(number())
                   .arg(call.left(20), callsign_);
        return;
    }
    loginLimit_.stop();
    loggedIn_ = true;
    // A prefix test because of the comma; "unverified," does not start with "verified".
    verified_ = words.value(3).startsWith("verified");
    // An unverified login also counts as a working link: packets are still received, and only
    // transmit refuses.
    connectionUp(
        verified_ ? PortState::Phase::Up : PortState::Phase::ReceiveOnly,
        verified_ ? QStringLiteral("logged in to %1:%2 as %3").arg(host_).arg(port_).arg(callsign_)
                  : QStringLiteral("logged in to %1:%2 unverified: receive only "
                                   "(set PASSCODE= in [APRS-IS])")
                        .arg(host_)
                        .arg(port_));
}

Packet AprsIsPort::adapt(const Packet &packet) const
{
    // Works on a copy, so the caller's packet keeps its path for other ports.
    Packet p = packet;
    p.path = QStringList{QStringLiteral("TCPIP*")};
    return p;
}

bool AprsIsPort::transmit(const Packet &packet)
{
    if (socket_.state() != QAbstractSocket::ConnectedState || !loggedIn_ || !verified_)
        return false;
    // The path is sent as it stands in the packet; adapt is not applied here, so the caller does
    // that first.
    const QByteArray line = toTnc2(packet);
    output_.send(line + "\r\n", QString::fromLatin1(line));
    // True means handed to the output, not yet received by the server; the flush methods deal with
    // what is still pending.
    return true;
}

bool AprsIsPort::flushPending()
{
    return output_.pending();
}

void AprsIsPort::flushStep(QDeadlineTimer until)
{
    output_.flushStep(until);
}

void AprsIsPort::flushEnd()
{
    output_.flushEnd();
}

} // namespace guidepost
