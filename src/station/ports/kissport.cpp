/*
 * Carries packets as AX.25 UI frames inside KISS, over TCP or a serial line. The base class does
 * the work both share: transmit encodes and queues a frame, bytesIn decodes what arrives, and
 * linkLost discards queued output before reporting the loss. The two ports own the device, feed
 * its bytes to bytesIn and turn its events into connectionUp or linkLost. Each resets the decoder
 * when a link starts.
 */
#include "station/ports/kissport.h"

#include "station/codec/ax25.h"
#include "station/common/stationlog.h"

namespace guidepost {

KissPortBase::KissPortBase(int number, QObject *parent)
    : ReconnectingPort(number, parent)
{
}

bool KissPortBase::transmit(const Packet &packet)
{
    if (!linkUp())
        return false;
    // Not every packet can be put into a frame, so a false result can also mean a bad packet on a
    // working link.
    const auto frame = ax25::encodeUiFrame(packet);
    if (!frame) {
        qCWarning(lcStationKiss).noquote()
            << "Cannot put into an AX.25 frame:" << QString::fromLatin1(toTnc2(packet));
        return false;
    }
    // The packet's channel goes into the KISS frame; bytesIn sets it from the frame on the way in,
    // so a reply that keeps the channel leaves on the one it was heard on.
    output().send(kiss::encode(*frame, packet.channel), QString::fromLatin1(toTnc2(packet)));
    return true;
}

bool KissPortBase::flushPending()
{
    return output().pending();
}

void KissPortBase::flushStep(QDeadlineTimer until)
{
    output().flushStep(until);
}

void KissPortBase::flushEnd()
{
    output().flushEnd();
}

void KissPortBase::linkLost(const QString &why)
{
    // Frames queued for the old link must not go out on the next one, so they are dropped before a
    // new attempt can be arranged.
    output().drop(QStringLiteral("link lost"));
    connectionLost(why);
}

void KissPortBase::bytesIn(const QByteArray &bytes)
{
    // Compared after feeding, so several broken frames in one read give a single warning.
    const int droppedBefore = decoder_.dropped();
    const QList<kiss::Frame> frames = decoder_.feed(bytes);
    if (decoder_.dropped() != droppedBefore)
        qCWarning(lcStationKiss) << "Port" << number() << "dropped a broken KISS frame";
    for (const kiss::Frame &f : frames) {
        // KISS also has commands that set up the modem; only data frames hold a packet.
        if (f.command != kiss::dataFrame)
            continue;
        // Frames that do not decode are normal on a shared channel, hence only a debug line.
        if (auto p = ax25::decodeUiFrame(f.data)) {
            p->channel = f.channel;
            received(std::move(*p));
        } else
            qCDebug(lcStationKiss)
                << "Port" << number() << "ignored a frame that is no APRS UI frame";
    }
}

// ---------------------------------------------------------------- TCP

KissTcpPort::KissTcpPort(int number, const QString &host, quint16 port, QObject *parent)
    : KissPortBase(number, parent)
    , host_(host)
    , port_(port)
    , output_(this, &socket_, [this] { return int(socket_.socketDescriptor()); })
{
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        // Part of a frame from the former link would otherwise run into the first bytes of this
        // one. It has to happen before any bytes are read.
        resetDecoder();
        // A transmit block does not keep this port from connecting, unlike APRS-IS, where the
        // login itself goes out under the callsign. The block shows in the state as receive only.
        connectionUp(
            transmitBlock().isEmpty() ? PortState::Phase::Up : PortState::Phase::ReceiveOnly,
            transmitBlock().isEmpty() ? QStringLiteral("connected to %1:%2").arg(host_).arg(port_)
                                      : QStringLiteral("connected to %1:%2, receive only: %3")
                                            .arg(host_)
                                            .arg(port_)
                                            .arg(transmitBlock()));
    });
    connect(&socket_, &QTcpSocket::readyRead, this, [this] { bytesIn(socket_.readAll()); });
    connect(&socket_, &QTcpSocket::disconnected, this,
            [this] { linkLost(QStringLiteral("connection to %1:%2 lost").arg(host_).arg(port_)); });
    // A failed connection attempt raises this signal but not disconnected, so the loss has to be
    // reported from here as well.
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // The text is built before abort(), while the socket still holds the error.
        const QString why
            = QStringLiteral("%1:%2: %3").arg(host_).arg(port_).arg(socket_.errorString());
        socket_.abort();
        linkLost(why);
    });
}

KissTcpPort::~KissTcpPort()
{
    // The socket reports its disconnection while it is destroyed; the port
    // is half gone by then.
    socket_.disconnect();
}

QString KissTcpPort::description() const
{
    return QStringLiteral("kiss-tcp:%1:%2").arg(host_).arg(port_);
}

void KissTcpPort::connectNow()
{
    setState(PortState::Phase::Connecting,
             QStringLiteral("connecting to %1:%2").arg(host_).arg(port_));
    // Ends whatever is left of an earlier attempt, since connectToHost needs an unconnected
    // socket.
    socket_.abort();
    socket_.connectToHost(host_, port_);
}

// ---------------------------------------------------------------- serial

#ifdef GUIDEPOST_HAVE_SERIALPORT
KissSerialPort::KissSerialPort(int number, const QString &device, qint32 baud, QObject *parent)
    : KissPortBase(number, parent)
    , device_(device)
    , baud_(baud)
    , output_(this, &serial_, [this] { return serial_.isOpen() ? int(serial_.handle()) : -1; })
{
    connect(&serial_, &QSerialPort::readyRead, this, [this] { bytesIn(serial_.readAll()); });
    connect(&serial_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // QSerialPort emits this signal with NoError too, when its error is cleared; without the
        // return that would count as a loss.
        if (e == QSerialPort::NoError)
            return;
        // Read before close(), so that the reason reported is the one that brought us here. A
        // serial port has no disconnected signal, which makes this handler the only place where
        // its loss is noticed.
        const QString why = QStringLiteral("%1: %2").arg(device_, serial_.errorString());
        if (serial_.isOpen())
            serial_.close();
        linkLost(why);
    });
}

KissSerialPort::~KissSerialPort()
{
    // As for the TCP port: the device closes and reports while it is
    // destroyed, when the port is half gone.
    serial_.disconnect();
}

QString KissSerialPort::description() const
{
    return QStringLiteral("kiss-serial:%1:%2").arg(device_).arg(baud_);
}

void KissSerialPort::connectNow()
{
    // An open port cannot be opened again, so it is closed before the settings (8 data bits, no
    // parity, one stop bit, no flow control) are made.
    if (serial_.isOpen())
        serial_.close();
    serial_.setPortName(device_);
    serial_.setBaudRate(baud_);
    serial_.setDataBits(QSerialPort::Data8);
    serial_.setParity(QSerialPort::NoParity);
    serial_.setStopBits(QSerialPort::OneStop);
    serial_.setFlowControl(QSerialPort::NoFlowControl);
    if (!serial_.open(QIODevice::ReadWrite))
        return; // errorOccurred schedules the next attempt
    // open() has finished by the time it returns, so the link is reported up right here and not
    // from a signal as with TCP.
    resetDecoder();
    connectionUp(
        transmitBlock().isEmpty() ? PortState::Phase::Up : PortState::Phase::ReceiveOnly,
        transmitBlock().isEmpty()
            ? QStringLiteral("open at %1 baud").arg(baud_)
            : QStringLiteral("open at %1 baud, receive only: %2").arg(baud_).arg(transmitBlock()));
}

#endif

} // namespace guidepost
