#pragma once
// KISS ports: AX.25 UI frames to and from a TNC over TCP (Dire Wolf, port
// 8001 by default) or a serial line (hardware TNCs).

#include "station/codec/kiss.h"
#include "station/ports/port.h"

#include <QTcpSocket>

#ifdef GUIDEPOST_HAVE_SERIALPORT
#include <QSerialPort>
#endif

namespace guidepost {

// What both KISS transports share: frames in and out, each on the TNC port
// (channel) the packet names.
class KissPortBase : public ReconnectingPort
{
    Q_OBJECT
public:
    KissPortBase(int number, QObject *parent);
    bool reachesNetwork() const override { return true; }
    bool hasChannels() const override { return true; }
    bool transmit(const Packet &packet) override;
    bool flushPending() override;
    void flushStep(QDeadlineTimer until) override;
    void flushEnd() override;

protected:
    virtual DeviceOutput &output() = 0;
    virtual bool linkUp() const = 0;
    // The link is gone: what waits to be sent is lost with it.
    void linkLost(const QString &why);
    void bytesIn(const QByteArray &bytes);
    void resetDecoder() { decoder_ = kiss::Decoder(); }

private:
    kiss::Decoder decoder_;
};

class KissTcpPort : public KissPortBase
{
    Q_OBJECT
public:
    KissTcpPort(int number, const QString &host, quint16 port, QObject *parent = nullptr);
    ~KissTcpPort() override;
    QString description() const override;

protected:
    void connectNow() override;
    DeviceOutput &output() override { return output_; }
    bool linkUp() const override { return socket_.state() == QAbstractSocket::ConnectedState; }

private:
    QString host_;
    quint16 port_;
    QTcpSocket socket_;
    DeviceOutput output_; // after the socket it writes to, gone before it
};

#ifdef GUIDEPOST_HAVE_SERIALPORT
class KissSerialPort : public KissPortBase
{
    Q_OBJECT
public:
    KissSerialPort(int number, const QString &device, qint32 baud, QObject *parent = nullptr);
    ~KissSerialPort() override;
    QString description() const override;

protected:
    void connectNow() override;
    DeviceOutput &output() override { return output_; }
    bool linkUp() const override { return serial_.isOpen(); }

private:
    QString device_;
    qint32 baud_;
    QSerialPort serial_;
    DeviceOutput output_;
};
#endif

} // namespace guidepost
