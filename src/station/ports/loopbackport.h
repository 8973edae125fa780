#pragma once
// The loopback port: no radio, no internet. What the station transmits is
// logged and offered to listeners (the loopback window, tests); packets
// injected here reach the station as if heard.

#include "station/ports/port.h"

namespace guidepost {

class LoopbackPort : public StationPort
{
    Q_OBJECT
public:
    explicit LoopbackPort(int number, QObject *parent = nullptr);

    QString description() const override { return QStringLiteral("loopback"); }
    bool reachesNetwork() const override { return false; }
    void open() override;
    bool transmit(const Packet &packet) override;

    // Hands a packet to the station as received, from the event loop, so a
    // reply sent from a listener never re-enters the station's handling.
    void inject(const Packet &packet);
    // The same, at once (tests, benchmarks).
    void injectNow(const Packet &packet);

Q_SIGNALS:
    void transmitted(const Packet &packet);
};

} // namespace guidepost
