#include "station/station.h"

#include "station/codec/aprs.h"
#include "station/codec/packet.h"
#include "station/common/stationlog.h"
#include "station/common/stationsettings.h"
#include "station/parts/copygate.h"
#include "station/parts/handover.h"
#include "station/parts/loopguard.h"
#include "station/parts/messagequeue.h"
#include "station/parts/objectbeacon.h"
#include "station/parts/queryresponder.h"
#include "station/parts/routes.h"
#include "station/parts/screening.h"
#include "station/ports/port.h"
#include "station/ports/portset.h"
#include "station/stationmap.h"
#include "station/trafficlog.h"

#include <QMetaMethod>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

namespace guidepost {

namespace {
// Experimental destination (tocall) of the APZ block.
const QString tocall = QStringLiteral("APZGDP");
} // namespace

// The host's add-on object as the station serves it.
class StationAddOn : public UivAddOn
{
public:
    explicit StationAddOn(Station *station)
        : station_(station)
    {
        station_->attach(this);
    }
    ~StationAddOn() override
    {
        if (station_)
            station_->detach(this);
    }

    QString GetData() override { return station_ ? station_->dataLines() : QString(); }
    UivMap *GetMap() override { return station_ ? station_->map() : nullptr; }
    bool PlotObject(UivObject &record) override
    {
        return station_ && station_->plotObject(record.values());
    }
    bool KillObject(QString &name, qint32) override
    {
        return station_ && station_->killObject(name);
    }
    bool SendMessage(QString &callsign, QString &path, qint16 &port, QString &,
                     const QString &text) override
    {
        return station_ && station_->sendMessage(callsign, path, port, text);
    }

private:
    QPointer<Station> station_;
};

struct Station::Private
{
    explicit Private(Station *station)
        : q(station)
    {
    }

    Station *q;
    StationSettings settings;
    StationMap *map = nullptr;
    PortSet ports;
    QList<StationAddOn *> addOns;
    QString data;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    QTimer timer;
    TrafficLog trafficLog;
    int replyPort = 0, replyChannel = 0; // while a packet heard is handled
    TransmitPaths paths;

    StationClock ms = [this] { return clock().toMSecsSinceEpoch(); };
    MessageQueue::Transmit send = [this](int port, const QString &path, const QByteArray &info) {
        q->transmit(port, path, info);
    };
    HeardStations heard{ms};
    CopyGate gate{ms};
    MessageQueue messages{ms, send};
    ObjectBeacon objects{ms, [this](const QByteArray &info) { q->transmit(0, QString(), info); }};
    QueryResponder queries{ms, send, objects};
    LoopGuard loopGuard{ms};
    HandOver handOver{ms,
                      messages,
                      gate,
                      loopGuard,
                      send,
                      [this](int port, const Packet &packet, const QString &text,
                             const QString &back) { deliver(port, packet, text, back); }};

    // Each add-on alive at the start, unless an earlier one's handler
    // removed it.
    template<typename F> void forEachAddOn(F f)
    {
        const QList<StationAddOn *> list = addOns;
        for (StationAddOn *a : list)
            if (addOns.contains(a))
                f(a);
    }
    void wire(StationPort *p);
    void sendOn(StationPort *port, const Packet &packet);
    // The KISS channel for info on port: a message goes where its addressee
    // was heard, a reply to the packet being handled where that was heard,
    // anything else where the port's beacons go.
    int channelFor(int port, const QByteArray &info) const;
    void logPacket(int port, bool transmitted, const Packet &packet);
    // Hands a message to the add-ons; the station answers a standard query
    // that none of them answered.
    void deliver(int port, const Packet &packet, const QString &text, const QString &back);
};

Station::Station(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    d->timer.setInterval(1000);
    connect(&d->timer, &QTimer::timeout, this, &Station::tick);
}

Station::~Station()
{
    // The ports outlive the station's parts (they are its children): what
    // they hear from now on goes nowhere.
    for (StationPort *p : std::as_const(d->ports.ports))
        p->setSink({});
    flushPorts();
    TrafficLog::flush();
}

bool Station::open(const QString &hostFolder, const QStringList &portDescriptions, QString *error)
{
    const QString path = stationSettingsPath(hostFolder);
    QString why;
    StationSettings &s = d->settings;
    if (!createStationSettings(path, &why) || !loadStationSettings(path, s, &why)
        || !makePortSet(portDescriptions.isEmpty() ? s.ports : portDescriptions, s, path, this,
                        d->ports, &why)) {
        if (error)
            *error = why;
        return false;
    }
    d->objects.setHome(aprs::parseLatitude(s.latitude).value_or(0.0),
                       aprs::parseLongitude(s.longitude).value_or(0.0));
    d->messages.setLimits(qint64(s.messageMaxWaitMinutes) * 60'000, s.messageQueueLimit);
    d->loopGuard.setLimits({s.loopAnswers, s.loopWindowSeconds, s.loopQuickSeconds});
    d->queries.setBeacon({s.latitude, s.longitude, s.symbol, s.status});
    for (StationPort *p : std::as_const(d->ports.ports))
        d->wire(p);

    d->map = new StationMap(this);
    d->map->chooseMap(s.mapFile, hostFolder);

    QStringList names;
    for (StationPort *p : std::as_const(d->ports.ports))
        names << QStringLiteral("%1 %2").arg(p->number()).arg(p->description());
    qCInfo(lcStation).noquote() << "Station" << s.callsign << "on ports"
                                << names.join(QStringLiteral(", "));
    for (StationPort *p : std::as_const(d->ports.ports))
        p->open();
    d->timer.start();
    return true;
}

void Station::Private::wire(StationPort *p)
{
    const int n = p->number();
    p->setSink([this, n](Packet &&packet) { q->handleReceived(n, std::move(packet)); });
    connect(p, &StationPort::stateChanged, q, [this, n, p](const PortState &state) {
        qCInfo(lcStation).noquote()
            << QStringLiteral("Port %1 (%2): %3").arg(n).arg(p->description(), state.text());
        Q_EMIT q->portStateChanged(n, state);
    });
    connect(p, &StationPort::connected, q, [this, p] {
        for (const Packet &packet : objects.takeUnsent(p->number()))
            sendOn(p, packet);
    });
    connect(p, &StationPort::inputEnded, q, [this] {
        q->flushHeldBack();
        q->closeHost();
    });
}

std::unique_ptr<UivAddOn> Station::newAddOn()
{
    return std::make_unique<StationAddOn>(this);
}

std::unique_ptr<UivObject> Station::newObject()
{
    return std::make_unique<SimpleUivObject>();
}

StationMap *Station::map()
{
    return d->map;
}

LoopbackPort *Station::loopback()
{
    return d->ports.loopback();
}

void Station::mapChanged()
{
    if (d->map)
        d->map->changed();
}

void Station::closeHost()
{
    d->forEachAddOn([](StationAddOn *a) { Q_EMIT a->UIView32IsClosing(); });
}

QString Station::callsign() const
{
    return d->settings.callsign;
}

const StationSettings &Station::settings() const
{
    return d->settings;
}

QList<StationPort *> Station::ports() const
{
    return d->ports.ports;
}

QList<WaitingMessage> Station::waitingMessages() const
{
    QList<WaitingMessage> out;
    for (const MessageQueue::Entry &m : d->messages.entries())
        out.append({m.addressee, m.number, m.text, m.port, m.copies});
    return out;
}

QStringList Station::objectsOnAir() const
{
    return d->objects.liveNames();
}

StationCounters Station::counters() const
{
    return {d->handOver.acksReceived(), d->handOver.acksSent(), d->messages.retries(),
            d->messages.givenUp()};
}

QList<HeardStation> Station::heardStations() const
{
    return d->heard.snapshot();
}

QString Station::dataLines() const
{
    return d->data;
}

bool Station::plotObject(const ObjectRecord &record)
{
    return d->objects.plot(record);
}

bool Station::killObject(const QString &name)
{
    return d->objects.kill(name);
}

bool Station::sendMessage(const QString &callsign, const QString &path, int port,
                          const QString &text)
{
    return d->messages.send(callsign, path, port, text);
}

void Station::attach(StationAddOn *addOn)
{
    d->addOns << addOn;
}

void Station::detach(StationAddOn *addOn)
{
    d->addOns.removeAll(addOn);
}

void Station::setClock(std::function<QDateTime()> clock)
{
    d->clock = std::move(clock);
}

void Station::tick()
{
    for (const CopyGate::Held &h : d->gate.takeDue())
        if (StationPort *p = d->ports.port(h.port))
            d->sendOn(p, h.packet);
    d->messages.tick();
    d->objects.tick();
    d->gate.prune();
    d->queries.prune();
    d->handOver.prune();
    d->loopGuard.prune();
    d->heard.prune();
}

void Station::flushHeldBack()
{
    for (const CopyGate::Held &h : d->gate.takeAll())
        if (StationPort *p = d->ports.port(h.port))
            d->sendOn(p, h.packet);
    // Replies still waiting behind the bound per addressee would otherwise
    // be lost with the station: on a pipe the rest of a long "?INFO" list
    // goes out once; on the air a burst would flood the channel.
    const int waiting = d->messages.flush([this](int port) {
        const StationPort *target = d->ports.port(port);
        return target && !target->reachesNetwork();
    });
    if (waiting > 0)
        qCWarning(lcStation).noquote()
            << QStringLiteral("%1 messages waiting for their turn are not sent: the station closes")
                   .arg(waiting);
}

void Station::flushPorts()
{
    for (StationPort *p : std::as_const(d->ports.ports))
        p->flush();
}

void Station::transmit(int port, const QString &path, const QByteArray &info)
{
    Packet packet;
    packet.source = d->settings.callsign;
    packet.destination = tocall;
    packet.path = d->paths.pathFor(path, d->settings.path);
    packet.info = info;
    if (StationPort *p = d->ports.port(port)) {
        packet.channel = d->channelFor(port, info);
        d->sendOn(p, packet);
        return;
    }
    for (StationPort *p : std::as_const(d->ports.ports)) {
        packet.channel = d->ports.beaconChannel.value(p->number());
        d->sendOn(p, packet);
    }
}

void Station::handleReceived(int port, Packet packet)
{
    packet.info = cleanInfo(std::move(packet.info));
    d->logPacket(port, false, packet);

    if (!screenHeard(port, packet, d->settings.callsign))
        return;
    const Packet &heard = packet;
    d->heard.heard(port, heard);
    const QScopedValueRollback replyPort(d->replyPort, port);
    const QScopedValueRollback replyChannel(d->replyChannel, heard.channel);

    writeDataLine(d->data, port, heard);
    d->forEachAddOn([](StationAddOn *a) { Q_EMIT a->DataAvailable(); });

    // Messages to other stations (most of those heard) are the add-on's
    // alone: only one to the station is read further.
    if (const aprs::MessageForm form = aprs::messageForm(heard.info, d->settings.callsign);
        form.isMessage) {
        if (form.toCallsign)
            if (const auto m = aprs::parseMessage(heard.info))
                d->handOver.receive(port, heard, *m);
        return;
    }

    if (heard.info.startsWith("?APRS?"))
        d->queries.generalQuery(port, heard);
}

// ---------------------------------------------------------------- private

void Station::Private::sendOn(StationPort *port, const Packet &original)
{
    if (!port->transmitBlock().isEmpty()) {
        qCWarning(lcStation).noquote() << QStringLiteral("Port %1 (%2): %3; dropped: %4")
                                              .arg(port->number())
                                              .arg(port->description(), port->transmitBlock(),
                                                   printableText(toTnc2(original)));
        return;
    }
    const Packet packet = port->adapt(original);
    const QByteArray key = CopyGate::key(port->number(), packet);
    if (!gate.admit(port->number(), key, original))
        return;
    const QString objectName = ObjectBeacon::objectName(packet.info);
    if (!port->transmit(packet)) {
        const bool keep = !objectName.isEmpty();
        if (keep)
            objects.keepUnsent(port->number(), objectName, original);
        qCWarning(lcStation).noquote()
            << QStringLiteral("Port %1 (%2): not sent (%3)%4: %5")
                   .arg(port->number())
                   .arg(port->description(), port->state().text(),
                        keep ? QStringLiteral(", kept until the port is up") : QString(),
                        printableText(toTnc2(packet)));
        return;
    }
    if (!objectName.isEmpty())
        objects.sentOn(port->number(), objectName);
    gate.sent(key);
    logPacket(port->number(), true, packet);
}

int Station::Private::channelFor(int port, const QByteArray &info) const
{
    if (info.startsWith(':'))
        if (const auto heardOn = heard.channel(port, QString::fromLatin1(info.mid(1, 9)).trimmed()))
            return *heardOn;
    if (port == replyPort)
        return replyChannel;
    return ports.beaconChannel.value(port);
}

void Station::Private::logPacket(int port, bool transmitted, const Packet &packet)
{
    // The history hears every packet as it is; the window's line is built
    // only while a window (or a live feed) listens.
    static const QMetaMethod packetLogged = QMetaMethod::fromSignal(&Station::packetLogged);
    static const QMetaMethod traffic = QMetaMethod::fromSignal(&Station::traffic);
    if (q->isSignalConnected(packetLogged))
        Q_EMIT q->packetLogged(port, transmitted, packet);
    if (!q->isSignalConnected(traffic)) {
        trafficLog.log(port, transmitted, packet, nullptr);
        return;
    }
    QString line;
    trafficLog.log(port, transmitted, packet, &line);
    Q_EMIT q->traffic(line);
}

void Station::Private::deliver(int port, const Packet &packet, const QString &text,
                               const QString &back)
{
    QString strCallsign = packet.source;
    QString strEffective = packet.path.join(u',');
    QString strReturn = back;
    qint16 intPort = qint16(port);
    QString strType = QStringLiteral("A");
    QString strText = text;
    bool blnDoneIt = false;
    forEachAddOn([&](StationAddOn *a) {
        Q_EMIT a->NotifyRemoteCommand(strCallsign, strEffective, strReturn, intPort, strType,
                                      strText, blnDoneIt);
    });
    if (!blnDoneIt)
        queries.answer(port, packet, text);
}

} // namespace guidepost
