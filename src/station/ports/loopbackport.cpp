/*
 * Reports itself up as soon as it is opened, hands each transmitted packet to listeners as a
 * signal, and passes injected packets to the port's sink, queued or within the call.
 */
#include "station/ports/loopbackport.h"

#include <QMetaObject>

namespace guidepost {

LoopbackPort::LoopbackPort(int number, QObject *parent)
    : StationPort(number, parent)
{
}

void LoopbackPort::open()
{
    setState(PortState::Phase::Up, QStringLiteral("loopback ready"));
}

bool LoopbackPort::transmit(const Packet &packet)
{
    Q_EMIT transmitted(packet);
    return true;
}

void LoopbackPort::inject(const Packet &packet)
{
    QMetaObject::invokeMethod(
        this, [this, packet] { received(packet); }, Qt::QueuedConnection);
}

void LoopbackPort::injectNow(const Packet &packet)
{
    received(packet);
}

} // namespace guidepost
