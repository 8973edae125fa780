/*
 * Joins the ports, the packet parts and the add-ons into one running station. A packet heard goes
 * from a port's sink through handleReceived() to the input part; what is sent goes through the
 * output part to the ports. open() loads the settings, makes and wires the ports and starts the
 * timer whose tick() sends what is due and prunes the tables. When a station is replaced,
 * handOver() on the old one returns the carry that takeOver() puts into the new one.
 */
#include "station/station.h"

#include "station/codec/aprs.h"
#include "station/common/stationlog.h"
#include "station/common/stationsettings.h"
#include "station/parts/copygate.h"
#include "station/parts/handover.h"
#include "station/parts/loopguard.h"
#include "station/parts/messagequeue.h"
#include "station/parts/objectbeacon.h"
#include "station/parts/queryresponder.h"
#include "station/parts/routes.h"
#include "station/ports/port.h"
#include "station/ports/portset.h"
#include "station/stationaddon.h"
#include "station/stationinput.h"
#include "station/stationmap.h"
#include "station/stationoutput.h"
#include "station/trafficlog.h"

#include <QMetaMethod>
#include <QTimer>

namespace guidepost {

// What a station hands to the one that replaces it.
struct StationCarry
{
    ObjectBeacon::State objects;
    QList<MessageQueue::Waiting> waiting;
};

// Built as Private{station}: each part on the station's clock.
struct Station::Private
{
    // The members are built in the order written and later ones are given earlier ones, so moving
    // a line can hand a part something not yet built. The lambdas keep this, so the object must
    // stay where make_unique put it.
    Station *q;
    StationSettings settings;
    StationMap *map = nullptr;
    PortSet ports;
    StationAddOns addOns;
    StationClocks clocks;
    QTimer timer;
    TrafficLog trafficLog;
    TransmitPaths paths;

    // Asked for every packet heard: no QDateTime built for it.
    StationClock ms = [this] { return clocks.intervalMs(); };
    WallClock wallMs = [this] { return clocks.wallMs(); };
    MessageQueue::Transmit send = [this](int port, const QString &path, const QByteArray &info) {
        q->transmit(port, path, info);
    };
    HeardStations heard{ms, wallMs};
    CopyGate gate{ms};
    // Messages from the queue are reported to the loop guard before they go out; what uses send
    // skips that step. loopGuard is declared further down, which works because this lambda runs on
    // sending, not while the members are built.
    MessageQueue messages{ms, [this](int port, const QString &path, const QByteArray &info) {
                              if (const auto m = aprs::parseMessage(info))
                                  loopGuard.sentTo(m->addressee);
                              q->transmit(port, path, info);
                          }};
    // Objects are sent as port 0 with an empty path; ports are numbered from 1, so 0 names no
    // single one.
    ObjectBeacon objects{ms, [this](const QByteArray &info) { q->transmit(0, QString(), info); },
                         wallMs};
    QueryResponder queries{ms, send, objects};
    LoopGuard loopGuard{ms};
    // A message to the station goes to the add-ons; the station answers a
    // standard query that none of them answered.
    HandOver::Deliver deliver = [this](int port, const Packet &packet, const QString &text,
                                       const QString &back) {
        // True from remoteCommand() ends the matter. Otherwise the text goes to answer(), which
        // does nothing with text that is no query it knows.
        if (!addOns.remoteCommand(port, packet, text, back))
            queries.answer(port, packet, text);
    };
    HandOver handOver{ms, messages, gate, loopGuard, send, deliver};
    StationOutput::Sent logSent = [this](int n, const Packet &p) { logPacket(n, true, p); };
    StationInput::Logged logHeard = [this](int n, const Packet &p) { logPacket(n, false, p); };
    StationOutput output{settings, ports, heard, gate, objects, paths, wallMs, logSent};
    StationInput input{settings, heard, addOns, handOver, queries, output, logHeard};
    const QMetaMethod trafficSignal = QMetaMethod::fromSignal(&Station::traffic);
    const QMetaMethod packetsSignal = QMetaMethod::fromSignal(&Station::packetLogged);
    bool trafficHeard = false, packetsHeard = false; // someone listens
    void wire(StationPort *p);
    void logPacket(int port, bool transmitted, const Packet &packet);
};

Station::Station(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    d->handOver.setRefusedSink([this](int port, const QString &line) {
        if (d->trafficHeard)
            Q_EMIT traffic(line);
        Q_EMIT messageRefused(port, line);
    });
    d->loopGuard.setExchanging([this](const QString &c) { return d->messages.exchanging(c); });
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
    // Each step runs only if the one before succeeded, and why comes from the one that failed.
    // Descriptions given by the caller replace those in the settings; when both are empty
    // makePortSet() makes a loopback port.
    if (!createStationSettings(path, &why) || !loadStationSettings(path, s, &why)
        || !makePortSet(portDescriptions.isEmpty() ? s.ports : portDescriptions, s, path, this,
                        d->ports, &why)) {
        if (error)
            *error = why;
        return false;
    }
    d->objects.setHome(aprs::parseLatitude(s.latitude).value_or(0.0),
                       aprs::parseLongitude(s.longitude).value_or(0.0));
    // Minutes become milliseconds: 30 gives 1,800,000. The widening to qint64 comes before the
    // product, which would overflow a 32-bit int from 35,792 minutes on.
    d->messages.setLimits(qint64(s.messageMaxWaitMinutes) * 60'000, s.messageQueueLimit);
    // The name is appended as it is, so hostFolder must end with a separator.
    d->messages.keepNumbersIn(hostFolder + QStringLiteral("messagenumber"));
    d->loopGuard.setLimits({s.loopAnswers, s.loopWindowSeconds, s.loopQuickSeconds});
    d->queries.setBeacon({s.latitude, s.longitude, s.symbol, s.status});
    // Wiring comes before opening: a port may set its state from within open(), as StdioPort does,
    // and nobody would be connected to hear of it.
    for (StationPort *p : std::as_const(d->ports.ports))
        d->wire(p);

    d->map = new StationMap(this);
    d->map->chooseMap(s.mapFile, hostFolder);

    qCInfo(lcStation).noquote() << "Station" << s.callsign << "on ports" << d->ports.names();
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
    // Object packets kept back for this port go out on it alone once it connects; takeUnsent()
    // picks them by port number.
    connect(p, &StationPort::connected, q, [this, p] {
        for (const Packet &packet : objects.takeUnsent(p->number()))
            output.sendOn(p, packet);
    });
    // The end of a port's input counts as the host closing. Held packets are flushed first, before
    // the objects and add-ons are told to close.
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
    d->objects.closing();
    d->addOns.hostClosing();
}

std::shared_ptr<StationCarry> Station::handOver(const QString &nextCallsign)
{
    // Held copies go out first, from the old station, since the carry has no place for them.
    d->output.sendHeld(d->gate.takeAll());
    auto carry = std::make_shared<StationCarry>();
    carry->waiting = d->messages.waitingMessages();
    if (aprs::sameCallsign(nextCallsign, d->settings.callsign)) {
        // Under the same callsign the objects stay on the air and the next station goes on with
        // them; in the other branch carry->objects keeps its default value.
        carry->objects = d->objects.state();
    } else {
        // Nothing sent under this callsign may stay on the maps: the next
        // station could never withdraw it.
        if (const QStringList live = d->objects.withdrawAll(); !live.isEmpty())
            qCInfo(lcStation).noquote()
                << QStringLiteral("The callsign changes from %1 to %2: %3 withdrawn under %1")
                       .arg(d->settings.callsign, nextCallsign, live.join(QStringLiteral(", ")));
    }
    // Comes last so that the held copies and any withdrawals sent above get their chance to leave,
    // within endWaitMs.
    flushPorts();
    return carry;
}

void Station::takeOver(const StationCarry &carry)
{
    // Needs a station already opened: before that it has no ports, and the queue's limits and
    // number file are not set. Each waiting message is then sent afresh, without its old number
    // being passed on.
    d->objects.restore(carry.objects);
    for (const MessageQueue::Waiting &w : carry.waiting)
        d->messages.send(w.addressee, w.path, w.port, w.text, w.once);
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
            d->messages.givenUp(), d->loopGuard.refused()};
}

QList<SenderTable> Station::senderTables() const
{
    return {{"heard", d->heard.size(), d->heard.dropped()},
            {"hand_over", d->handOver.remembered(), d->handOver.dropped()},
            {"message_peers", d->messages.peers(), d->messages.peersDropped()},
            {"loop_guard", d->loopGuard.size(), d->loopGuard.dropped()},
            {"copy_gate", d->gate.size(), d->gate.dropped()},
            {"general_queries", d->queries.generalQueries(), d->queries.dropped()}};
}

QList<HeardStation> Station::heardStations() const
{
    return d->heard.snapshot();
}

QString Station::dataLines() const
{
    return d->addOns.data();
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
    // A reply to the asker takes the road of its ack (the add-on's default
    // path may go less far); a reply to a message without a number cannot
    // be acked: it goes once.
    const StationAddOns::Asker &asker = d->addOns.asker();
    const bool reply = !asker.callsign.isEmpty() && aprs::sameCallsign(callsign, asker.callsign);
    // For an asker whose message had no number, reply is true and numbered false, so once is true
    // and the reply takes asker.back. A message to someone else keeps the given path and has once
    // false.
    return d->messages.send(callsign, reply ? asker.back : path, port, text,
                            reply && !asker.numbered);
}

void Station::attach(StationAddOn *addOn)
{
    d->addOns.attach(addOn);
}

void Station::detach(StationAddOn *addOn)
{
    d->addOns.detach(addOn);
}

void Station::setClock(std::function<QDateTime()> clock)
{
    // The lambdas ms and wallMs ask clocks at each call, so a clock set later also reaches the
    // parts that were built with them.
    d->clocks.set(std::move(clock));
}

void Station::setClocks(std::function<QDateTime()> wall, std::function<qint64()> intervals)
{
    d->clocks.set(std::move(wall), std::move(intervals));
}

void Station::tick()
{
    d->output.sendHeld(d->gate.takeDue());
    d->messages.tick();
    d->objects.tick();
    d->gate.prune();
    d->queries.prune();
    d->handOver.prune();
    d->loopGuard.prune();
    d->heard.prune();
    // connectNotify() only raises these flags; asking again here lowers them, on the first tick
    // after the last listener has gone.
    d->trafficHeard = isSignalConnected(d->trafficSignal);
    d->packetsHeard = isSignalConnected(d->packetsSignal);
}

void Station::flushHeldBack()
{
    d->output.flushAll(d->messages);
}

void Station::flushPorts()
{
    d->ports.flush();
}

void Station::transmit(int port, const QString &path, const QByteArray &info)
{
    d->output.transmit(port, path, info);
}

void Station::handleReceived(int port, Packet packet)
{
    d->input.handle(port, std::move(packet));
}

void Station::connectNotify(const QMetaMethod &signal)
{
    // Raises the flag at the moment of connecting, so a new listener need not wait for the next
    // tick; a flag already up stays up.
    d->trafficHeard = d->trafficHeard || signal == d->trafficSignal;
    d->packetsHeard = d->packetsHeard || signal == d->packetsSignal;
}

void Station::Private::logPacket(int port, bool transmitted, const Packet &packet)
{
    // The history hears every packet as it is; the window's line is built
    // only while a window (or a live feed) listens.
    if (packetsHeard)
        Q_EMIT q->packetLogged(port, transmitted, packet);
    // With nobody listening the packet still goes to the log; the null pointer says that no line
    // is wanted.
    if (!trafficHeard) {
        trafficLog.log(port, transmitted, packet, nullptr);
        return;
    }
    QString line;
    trafficLog.log(port, transmitted, packet, &line);
    Q_EMIT q->traffic(line);
}

} // namespace guidepost
