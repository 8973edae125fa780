#pragma once
// A station port: a transport that moves packets, numbered 1, 2, ... in the
// order configured. Ports only move bytes and report their state; the
// station decides what goes out.

#include "station/codec/packet.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace guidepost {

// Where a port stands, as data for the programs that watch it; detail is
// the text people read ("connected to 127.0.0.1:8001").
struct PortState
{
    enum class Phase { Opening, Connecting, LoggingIn, Up, ReceiveOnly, Reconnecting, Ended };
    Phase phase = Phase::Opening;
    QString detail;

    // Up and receive only: the transport moves packets.
    bool isUp() const { return phase == Phase::Up || phase == Phase::ReceiveOnly; }
    // The detail, or the phase's name when there is none.
    QString text() const;
    bool operator==(const PortState &) const = default;
};

// "opening", "connecting", "logging in", "up", "receive only",
// "reconnecting", "ended": the names machines read.
QString portPhaseName(PortState::Phase phase);

class StationPort : public QObject
{
    Q_OBJECT
public:
    StationPort(int number, QObject *parent = nullptr);

    int number() const { return number_; }
    virtual QString description() const = 0;
    // True when the port reaches a real network (radio or internet), where
    // only a valid callsign may transmit.
    virtual bool reachesNetwork() const = 0;
    // True when the transport has several radios (KISS TNC ports), so that
    // the channel of a packet matters.
    virtual bool hasChannels() const { return false; }

    virtual void open() = 0;
    // The packet as this transport puts it on the air (APRS-IS: TCPIP* path).
    virtual Packet adapt(const Packet &packet) const { return packet; }
    // Returns false when the packet could not be handed to the transport.
    virtual bool transmit(const Packet &packet) = 0;
    // The flush at the end, in steps so that every port of the station
    // flushes at the same time under one deadline (flushTogether): whether
    // something transmitted has not left yet, one step of passing it on that
    // returns by until, and the log of what could not be delivered.
    virtual bool flushPending() { return false; }
    virtual void flushStep(QDeadlineTimer until) { Q_UNUSED(until); }
    virtual void flushEnd() { }
    // This port alone, bounded by flushLimitMs.
    void flush();

    static constexpr int flushLimitMs = 5000;

    const PortState &state() const { return state_; }
    // Whether the transport is up and takes packets (connected, logged in,
    // open, reading).
    bool isUp() const { return state_.isUp(); }

    // Why this port must not transmit (an invalid callsign); empty when it may.
    void setTransmitBlock(const QString &reason);
    QString transmitBlock() const { return block_; }

    // Where the packets heard go (the station), called directly: every
    // packet takes this way, and a signal would cost each one its dispatch
    // and a copy. Set before open(); an empty sink takes nothing.
    using Sink = std::function<void(Packet &&packet)>;
    void setSink(Sink sink) { sink_ = std::move(sink); }
    // A packet heard on this port, handed to the sink.
    void received(Packet packet)
    {
        if (sink_)
            sink_(std::move(packet));
    }

Q_SIGNALS:
    void stateChanged(const guidepost::PortState &state);
    // The far end is gone for good (the stdio port's end of input).
    void inputEnded();
    // The transport is up again (or for the first time) and takes packets.
    void connected();

protected:
    void setState(PortState::Phase phase, const QString &detail);

private:
    int number_;
    PortState state_;
    QString block_;
    Sink sink_;
};

// Flushes the ports together: the ending takes at most the one deadline,
// however many ports are stuck.
void flushTogether(const QList<StationPort *> &ports, QDeadlineTimer deadline);

// What a port has taken to send and its transport has not passed on yet:
// the packets in order, bounded in bytes. At the bound the oldest packet not
// yet begun makes room (a far end that does not read loses its oldest
// output, never the process its memory).
class OutputQueue
{
public:
    explicit OutputQueue(qsizetype limit = 1024 * 1024);

    // Queues one packet's bytes (text names it in the log); returns the
    // texts of the packets dropped to make room.
    QStringList push(const QByteArray &bytes, const QString &text);
    bool isEmpty() const { return items_.empty(); }
    qsizetype count() const { return qsizetype(items_.size()); }
    qsizetype bytes() const { return bytes_; }
    // The bytes of the oldest packet not yet written, and its text.
    QByteArrayView next() const;
    QString nextText() const;
    // The next bytes to write, across packets, at most max of them.
    QByteArray peek(qsizetype max) const;
    // n bytes of those went to the transport.
    void written(qsizetype n);
    // The texts of all that waits; the queue is empty afterwards.
    QStringList takeAll();

private:
    struct Item
    {
        QByteArray bytes;
        QString text;
    };
    std::deque<Item> items_;
    qsizetype offset_ = 0; // of the front packet, already written
    qsizetype bytes_ = 0;
    qsizetype limit_;
};

// The log lines of a port's output: a far end that does not read (once,
// until the output flows again), packets dropped for it, and at the end
// what could not be delivered.
class OutputReport
{
public:
    explicit OutputReport(const StationPort *port)
        : port_(port)
    {
    }
    void dropped(const QStringList &texts, qsizetype waitingBytes);
    void flowing() { stalled_ = false; }
    void undelivered(const QStringList &texts, const QString &why) const;

private:
    const StationPort *port_;
    bool stalled_ = false;
};

// Output through a device (TCP socket, serial line): packets wait in an
// OutputQueue and go to the device while its own buffer is small, so that
// a far end that does not read is seen, and the bytes in the device are
// known by packet.
class DeviceOutput : public QObject
{
    Q_OBJECT
public:
    // fd gives the device's descriptor (-1 when closed), for the kernel's
    // own queue at the end.
    DeviceOutput(StationPort *port, QIODevice *device, std::function<int()> fd);

    void send(const QByteArray &bytes, const QString &text);
    // The link is gone: what waits is lost (logged).
    void drop(const QString &why);
    // Waits until every packet has left the process and the kernel has
    // passed it on, at most until the deadline; logs what is left.
    void flush(QDeadlineTimer deadline);
    // The same in steps (see StationPort::flushStep).
    bool pending() const;
    void flushStep(QDeadlineTimer until);
    void flushEnd();

private:
    void pump();
    void passedOn(qint64 n);
    QStringList takeAll();

    StationPort *port_;
    QIODevice *device_;
    std::function<int()> fd_;
    OutputQueue queue_;
    OutputReport report_;
    // Packets handed to the device whose bytes it still holds, with the
    // count of those bytes.
    std::deque<std::pair<qsizetype, QString>> inDevice_;
    // The latest packets the device passed on to the kernel, as many as its
    // queue can hold: at the end, those whose bytes the kernel still holds
    // were not delivered.
    std::deque<std::pair<qsizetype, QString>> inKernel_;
    qsizetype inKernelBytes_ = 0;
};

// Reconnect delays that grow from 1 to 60 units (a unit is a second) and
// start again after a connection that stayed up for 60 units.
class Backoff
{
public:
    int nextUnits();
    void reset() { next_ = 1; }

private:
    int next_ = 1;
};

// A port that reconnects by itself after a loss, with a growing delay.
class ReconnectingPort : public StationPort
{
    Q_OBJECT
public:
    ReconnectingPort(int number, QObject *parent = nullptr);

    void open() final;

    // The unit of the reconnect delays and of the time a connection must
    // stay up before they start again from one unit (tests make it short).
    void setDelayUnit(int ms);
    int delayUnit() const { return unitMs_; }

protected:
    virtual void connectNow() = 0;
    // Call when the transport is up (the delays start again once it stays
    // up; phase Up or ReceiveOnly) or lost (schedules the next attempt).
    void connectionUp(PortState::Phase phase, const QString &detail);
    void connectionLost(const QString &why);

private:
    QTimer retry_;
    QTimer steady_;
    Backoff backoff_;
    int unitMs_ = 1000;
};

} // namespace guidepost
