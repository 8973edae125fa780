/*
 * Keeps a port's state text and transmit block, and runs the retry cycle: connectionLost starts a
 * timer, the timer calls connectNow, and connectionUp ends the cycle and resets the delay.
 */
#include "station/port.h"

#include <algorithm>

namespace guidepost {

StationPort::StationPort(int number, QObject *parent)
    : QObject(parent)
    , number_(number)
{
}

void StationPort::setState(const QString &state)
{
    if (state == state_)
        return;
    state_ = state;
    Q_EMIT stateChanged(state_);
}

void StationPort::setTransmitBlock(const QString &reason)
{
    block_ = reason;
}

int Backoff::nextSeconds()
{
    const int s = next_;
    // Gives 1, 2, 4, 8, 16, 32, then 60 s from there on.
    next_ = std::min(next_ * 2, 60);
    return s;
}

ReconnectingPort::ReconnectingPort(int number, QObject *parent)
    : StationPort(number, parent)
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] { connectNow(); });
}

void ReconnectingPort::open()
{
    connectNow();
}

void ReconnectingPort::connectionUp(const QString &state)
{
    backoff_.reset();
    retry_.stop();
    setState(state);
    Q_EMIT connected();
}

void ReconnectingPort::connectionLost(const QString &why)
{
    // One failure may be reported twice; the second report must not lengthen the delay.
    if (retry_.isActive())
        return;
    const int s = backoff_.nextSeconds();
    setState(QStringLiteral("%1; reconnecting in %2 s").arg(why).arg(s));
    retry_.start(s * 1000);
}

} // namespace guidepost
