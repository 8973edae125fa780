#pragma once
// A station port: a transport that moves packets, numbered 1, 2, ... in the
// order configured. Ports only move bytes and report their state; the
// station decides what goes out.

#include "station/packet.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace guidepost {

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

    virtual void open() = 0;
    // The packet as this transport puts it on the air (APRS-IS: TCPIP* path).
    virtual Packet adapt(const Packet &packet) const { return packet; }
    // Returns false when the packet could not be handed to the transport.
    virtual bool transmit(const Packet &packet) = 0;
    // Waits (bounded) until what was transmitted has left the process.
    virtual void flush() {}

    QString state() const { return state_; }

    // Why this port must not transmit (an invalid callsign); empty when it may.
    void setTransmitBlock(const QString &reason);
    QString transmitBlock() const { return block_; }

Q_SIGNALS:
    void received(const Packet &packet);
    void stateChanged(const QString &state);
    // The far end is gone for good (the stdio port's end of input).
    void inputEnded();
    // The transport is up again (or for the first time) and takes packets.
    void connected();

protected:
    void setState(const QString &state);

private:
    int number_;
    QString state_;
    QString block_;
};

// Reconnect delays that grow from 1 s to a minute and start again after a
// connection that worked.
class Backoff
{
public:
    int nextSeconds();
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

protected:
    virtual void connectNow() = 0;
    // Call when the transport is up (resets the delay) or lost (schedules
    // the next attempt).
    void connectionUp(const QString &state);
    void connectionLost(const QString &why);

private:
    QTimer retry_;
    Backoff backoff_;
};

} // namespace guidepost
