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
#include "station/ports/loopbackport.h"
#include "station/ports/portdescription.h"
#include "station/stationmap.h"
#include "station/trafficlog.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMetaMethod>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

namespace guidepost {

namespace {
// Experimental destination (tocall) of the APZ block.
const QString tocall = QStringLiteral("APZGDP");
} // namespace

// The host's add-on object as the station serves it.
class StationAddOn : public UivAddOn
{
public:
    explicit StationAddOn(Station *station);
    ~StationAddOn() override;

    QString GetData() override;
    UivMap *GetMap() override;
    bool PlotObject(UivObject &record) override;
    bool KillObject(QString &name, qint32 zero) override;
    bool SendMessage(QString &callsign, QString &path, qint16 &port, QString &messType,
                     const QString &text) override;

private:
    QPointer<Station> station_;
};

struct StationCarry
{
    ObjectBeacon::State objects;
    QList<MessageQueue::Waiting> waiting;
};

struct Station::Private
{
    explicit Private(Station *station);

    Station *q;
    QString hostFolder;
    StationSettings settings;
    StationMap *map = nullptr;
    QList<StationPort *> ports;
    LoopbackPort *loopback = nullptr;
    QList<StationAddOn *> addOns;
    QString data;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    // Intervals run on the monotonic clock unless a test sets its own.
    QElapsedTimer steady = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    bool ownClock = false;
    std::function<qint64()> intervals;
    QTimer timer;
    TrafficLog trafficLog;
    QHash<int, int> beaconChannel; // port -> KISS channel of its own beacons
    // Port -> callsign (upper case) -> KISS channel last heard on; at most
    // maxHeard callsigns in all.
    QHash<int, QHash<QString, int>> heardChannel;
    qsizetype heardCount = 0;
    static constexpr qsizetype maxHeard = 10'000;
    int replyPort = 0, replyChannel = 0; // while a packet heard is handled
    // While a message is handed over: its sender, whether it carried a
    // number, and the road its ack took.
    QString asker, askerBack;
    bool askerNumbered = true;
    bool trafficHeard = false, packetsHeard = false; // someone has listened
    // Transmit paths as read from the requested ones (each checked and
    // logged once), for the few paths that most transmissions ask for.
    QHash<QString, QStringList> transmitPaths;
    QString transmitPathsFallback;
    QStringList pathFor(const QString &requested)
    {
        if (transmitPathsFallback != settings.path || transmitPaths.size() >= 64) {
            transmitPaths.clear();
            transmitPathsFallback = settings.path;
        }
        auto known = transmitPaths.constFind(requested);
        if (known == transmitPaths.constEnd())
            known = transmitPaths.insert(requested, transmitPath(requested, settings.path));
        return known.value();
    }

    // Far from 0, which some parts take for "never".
    static constexpr qint64 steadyBase = qint64(1) << 40;
    StationClock ms = [this] {
        if (intervals)
            return intervals();
        return ownClock ? clock().toMSecsSinceEpoch() : steadyBase + steady.elapsed();
    };
    WallClock wallMs = [this] { return clock().toMSecsSinceEpoch(); };
    CopyGate gate{ms};
    MessageQueue messages{ms, [this](int port, const QString &path, const QByteArray &info) {
                              if (const auto m = aprs::parseMessage(info))
                                  loopGuard.sentTo(m->addressee);
                              q->transmit(port, path, info);
                          }};
    ObjectBeacon objects{ms, [this](const QByteArray &info) { q->transmit(0, QString(), info); },
                         wallMs};
    QueryResponder queries{ms,
                           [this](int port, const QString &path, const QByteArray &info) {
                               q->transmit(port, path, info);
                           },
                           objects};
    LoopGuard loopGuard{ms};
    HandOver handOver{ms,
                      messages,
                      gate,
                      loopGuard,
                      [this](int port, const QString &path, const QByteArray &info) {
                          q->transmit(port, path, info);
                      },
                      [this](int port, const Packet &packet, const QString &text,
                             const QString &back) { deliver(port, packet, text, back); }};

    StationPort *port(int number) const
    {
        for (StationPort *p : ports)
            if (p->number() == number)
                return p;
        return nullptr;
    }

    void sendOn(StationPort *port, const Packet &packet);
    // The KISS channel for info on port: a message goes where its addressee
    // was heard, a reply to the packet being handled where that was heard,
    // anything else where the port's beacons go.
    int channelFor(int port, const QByteArray &info) const;
    // Notes the KISS channel the packet's source was heard on.
    void noteChannel(int port, const Packet &packet);
    void logPacket(int port, bool transmitted, const Packet &packet);
    // Hands a message to the add-ons; the station answers a standard query
    // that none of them answered.
    void deliver(int port, const Packet &packet, const QString &text, const QString &back);
};

Station::Private::Private(Station *station)
    : q(station)
{
}

// ---------------------------------------------------------------- add-on

StationAddOn::StationAddOn(Station *station)
    : station_(station)
{
    station_->d->addOns << this;
}

StationAddOn::~StationAddOn()
{
    if (station_)
        station_->d->addOns.removeAll(this);
}

QString StationAddOn::GetData()
{
    return station_ ? station_->d->data : QString();
}

UivMap *StationAddOn::GetMap()
{
    return station_ ? station_->map() : nullptr;
}

bool StationAddOn::PlotObject(UivObject &record)
{
    if (!station_)
        return false;
    const auto *simple = dynamic_cast<SimpleUivObject *>(&record);
    if (!simple)
        return false;
    return station_->d->objects.plot(simple->record);
}

bool StationAddOn::KillObject(QString &name, qint32)
{
    return station_ && station_->d->objects.kill(name);
}

bool StationAddOn::SendMessage(QString &callsign, QString &path, qint16 &port, QString &,
                               const QString &text)
{
    if (!station_)
        return false;
    // A reply to the asker takes the road of its ack (the add-on's default
    // path may go less far); a reply to a message without a number cannot
    // be acked: it goes once.
    const auto &d = *station_->d;
    const bool reply = !d.asker.isEmpty() && aprs::sameCallsign(callsign, d.asker);
    return station_->d->messages.send(callsign, reply ? d.askerBack : path, port, text,
                                      reply && !d.askerNumbered);
}

// ---------------------------------------------------------------- station

Station::Station(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    d->handOver.setRefusedSink([this](int port, const QString &line) {
        if (d->trafficHeard)
            Q_EMIT traffic(line);
        Q_EMIT messageRefused(port, line);
    });
    d->timer.setInterval(1000);
    connect(&d->timer, &QTimer::timeout, this, &Station::tick);
}

Station::~Station()
{
    // The ports outlive the station's parts (they are its children): what
    // they hear from now on goes nowhere.
    for (StationPort *p : std::as_const(d->ports))
        p->setSink({});
    flushPorts();
    TrafficLog::flush();
}

bool Station::open(const QString &hostFolder, const QStringList &portDescriptions, QString *error)
{
    d->hostFolder = hostFolder;
    const QString path = stationSettingsPath(hostFolder);
    QString why;
    if (!createStationSettings(path, &why) || !loadStationSettings(path, d->settings, &why)) {
        if (error)
            *error = why;
        return false;
    }

    QStringList descriptions = portDescriptions.isEmpty() ? d->settings.ports : portDescriptions;
    if (descriptions.isEmpty())
        descriptions << QStringLiteral("loopback");

    QList<StationPort *> made;
    for (int i = 0; i < descriptions.size(); ++i) {
        StationPort *p = createPort(descriptions.at(i), i + 1, d->settings, this, &why);
        if (!p) {
            qDeleteAll(made);
            if (error)
                *error = why;
            return false;
        }
        made << p;
    }
    int stdio = 0;
    for (StationPort *p : made)
        stdio += p->description() == QLatin1String("stdio");
    if (stdio > 1) {
        qDeleteAll(made);
        if (error)
            *error = QStringLiteral("Only one stdio port can be open");
        return false;
    }
    d->ports = made;
    for (int i = 0; i < descriptions.size(); ++i)
        if (const auto s = parsePortDescription(descriptions.at(i), nullptr))
            d->beaconChannel.insert(i + 1, s->channel);
    d->objects.setHome(aprs::parseLatitude(d->settings.latitude).value_or(0.0),
                       aprs::parseLongitude(d->settings.longitude).value_or(0.0));
    d->messages.setLimits(qint64(d->settings.messageMaxWaitMinutes) * 60'000,
                          d->settings.messageQueueLimit);
    d->messages.keepNumbersIn(hostFolder + QStringLiteral("messagenumber"));
    d->loopGuard.setLimits(
        {d->settings.loopAnswers, d->settings.loopWindowSeconds, d->settings.loopQuickSeconds});
    d->queries.setBeacon(
        {d->settings.latitude, d->settings.longitude, d->settings.symbol, d->settings.status});

    const bool callsignOk = aprs::isValidCallsign(d->settings.callsign);
    for (StationPort *p : std::as_const(d->ports)) {
        const int n = p->number();
        if (!d->loopback)
            d->loopback = qobject_cast<LoopbackPort *>(p);
        p->setSink([this, n](Packet &&packet) { handleReceived(n, std::move(packet)); });
        connect(p, &StationPort::stateChanged, this, [this, n, p](const QString &state) {
            qCInfo(lcStation).noquote()
                << QStringLiteral("Port %1 (%2): %3").arg(n).arg(p->description(), state);
            Q_EMIT portStateChanged(n, state);
        });
        connect(p, &StationPort::connected, this, [this, p] {
            for (const Packet &packet : d->objects.takeUnsent(p->number()))
                d->sendOn(p, packet);
        });
        connect(p, &StationPort::inputEnded, this, [this] {
            flushHeldBack();
            closeHost();
        });
        if (p->reachesNetwork() && !callsignOk) {
            const QString reason
                = QStringLiteral("not transmitting: the station callsign \"%1\" is not a valid "
                                 "callsign (set CALLSIGN= in [STATION] of %2)")
                      .arg(d->settings.callsign, path);
            p->setTransmitBlock(reason);
            qCWarning(lcStation).noquote()
                << QStringLiteral("Port %1 (%2): %3").arg(n).arg(p->description(), reason);
        }
    }

    d->map = new StationMap(this);
    if (!d->settings.mapFile.isEmpty()) {
        d->map->setMapFile(d->settings.mapFile);
    } else {
        // No map named in [MAP]: the embedded world map, copied beside the settings.
        QString mapWhy;
        const QString world = defaultMapFile(hostFolder, &mapWhy);
        if (world.isEmpty())
            qCWarning(lcStation).noquote() << "No default map:" << mapWhy;
        else
            d->map->setMapFile(world);
    }

    QStringList names;
    for (StationPort *p : std::as_const(d->ports))
        names << QStringLiteral("%1 %2").arg(p->number()).arg(p->description());
    qCInfo(lcStation).noquote() << "Station" << d->settings.callsign << "on ports"
                                << names.join(QStringLiteral(", "));
    for (StationPort *p : std::as_const(d->ports))
        p->open();
    d->timer.start();
    return true;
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
    return d->loopback;
}

void Station::closeHost()
{
    d->objects.closing();
    const QList<StationAddOn *> addOns = d->addOns;
    for (StationAddOn *a : addOns)
        if (d->addOns.contains(a))
            Q_EMIT a->UIView32IsClosing();
}

std::shared_ptr<StationCarry> Station::handOver(const QString &nextCallsign)
{
    for (CopyGate::Held &h : d->gate.takeAll())
        if (StationPort *p = d->port(h.port)) {
            aprs::restampObject(h.packet.info, d->clock());
            d->sendOn(p, h.packet);
        }
    auto carry = std::make_shared<StationCarry>();
    carry->waiting = d->messages.waitingMessages();
    if (aprs::sameCallsign(nextCallsign, d->settings.callsign)) {
        carry->objects = d->objects.state();
    } else {
        // Nothing sent under this callsign may stay on the maps: the next
        // station could never withdraw it.
        d->objects.closing();
        const QStringList live = d->objects.liveNames();
        for (const QString &name : live)
            d->objects.kill(name);
        if (!live.isEmpty())
            qCInfo(lcStation).noquote()
                << QStringLiteral("The callsign changes from %1 to %2: %3 withdrawn under %1")
                       .arg(d->settings.callsign, nextCallsign, live.join(QStringLiteral(", ")));
    }
    flushPorts();
    return carry;
}

void Station::takeOver(const StationCarry &carry)
{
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
    return d->ports;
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

void Station::setClock(std::function<QDateTime()> clock)
{
    d->clock = std::move(clock);
    d->ownClock = true;
}

void Station::setClocks(std::function<QDateTime()> wall, std::function<qint64()> intervals)
{
    d->clock = std::move(wall);
    d->ownClock = true;
    d->intervals = std::move(intervals);
}

void Station::tick()
{
    for (CopyGate::Held &h : d->gate.takeDue())
        if (StationPort *p = d->port(h.port)) {
            aprs::restampObject(h.packet.info, d->clock());
            d->sendOn(p, h.packet);
        }
    d->messages.tick();
    d->objects.tick();
    d->gate.prune();
    d->queries.prune();
    d->handOver.prune();
    d->loopGuard.prune();
}

void Station::flushHeldBack()
{
    for (CopyGate::Held &h : d->gate.takeAll())
        if (StationPort *p = d->port(h.port)) {
            aprs::restampObject(h.packet.info, d->clock());
            d->sendOn(p, h.packet);
        }
    // Replies still waiting behind the bound per addressee would otherwise
    // be lost with the station: on a pipe the rest of a long "?INFO" list
    // goes out once; on the air a burst would flood the channel.
    const int waiting = d->messages.flush([this](int port) {
        const StationPort *target = d->port(port);
        return target && !target->reachesNetwork();
    });
    if (waiting > 0)
        qCWarning(lcStation).noquote()
            << QStringLiteral("%1 messages waiting for their turn are not sent: the station closes")
                   .arg(waiting);
}

void Station::flushPorts()
{
    for (StationPort *p : std::as_const(d->ports))
        p->flush();
}

void Station::transmit(int port, const QString &path, const QByteArray &info)
{
    Packet packet;
    packet.source = d->settings.callsign;
    packet.destination = tocall;
    packet.path = d->pathFor(path);
    packet.info = info;
    if (StationPort *p = d->port(port)) {
        packet.channel = d->channelFor(port, info);
        d->sendOn(p, packet);
        return;
    }
    // An object also goes to the radio it was asked on, and so do its
    // withdrawals later.
    const QString object = ObjectBeacon::objectName(info);
    if (!object.isEmpty() && d->replyPort != 0
        && d->beaconChannel.value(d->replyPort) != d->replyChannel)
        d->objects.askedOn(object, d->replyPort, d->replyChannel);
    for (StationPort *p : std::as_const(d->ports)) {
        packet.channel = d->beaconChannel.value(p->number());
        d->sendOn(p, packet);
        for (const int channel : d->objects.channelsAskedOn(object, p->number())) {
            packet.channel = channel;
            d->sendOn(p, packet);
        }
    }
}

void Station::handleReceived(int port, Packet packet)
{
    packet.info = cleanInfo(std::move(packet.info));
    d->logPacket(port, false, packet);

    if (!screenHeard(port, packet, d->settings.callsign))
        return;
    const Packet &heard = packet;
    // Replies go out on the radio (KISS channel) the sender was heard on.
    if (const StationPort *heardOn = d->port(port); heardOn && heardOn->hasChannels())
        d->noteChannel(port, heard);
    const QScopedValueRollback replyPort(d->replyPort, port);
    const QScopedValueRollback replyChannel(d->replyChannel, heard.channel);

    writeDataLine(d->data, port, heard);
    const QList<StationAddOn *> addOns = d->addOns;
    for (StationAddOn *a : addOns)
        if (d->addOns.contains(a))
            Q_EMIT a->DataAvailable();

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
                   .arg(port->description(), port->state(),
                        keep ? QStringLiteral(", kept until the port is up") : QString(),
                        printableText(toTnc2(packet)));
        return;
    }
    if (!objectName.isEmpty())
        objects.sentOn(port->number(), objectName);
    gate.sent(key);
    logPacket(port->number(), true, packet);
}

void Station::Private::noteChannel(int port, const Packet &packet)
{
    if (heardCount > maxHeard) {
        heardChannel.clear();
        heardCount = 0;
    }
    QHash<QString, int> &heard = heardChannel[port];
    const qsizetype heardBefore = heard.size();
    heard.insert(packet.source, packet.channel);
    heardCount += heard.size() - heardBefore;
}

int Station::Private::channelFor(int port, const QByteArray &info) const
{
    if (info.startsWith(':')) {
        const QString addressee = QString::fromLatin1(info.mid(1, 9)).trimmed().toUpper();
        const QHash<QString, int> onPort = heardChannel.value(port);
        const auto heard = onPort.constFind(addressee);
        if (heard != onPort.constEnd())
            return heard.value();
    }
    if (port == replyPort)
        return replyChannel;
    return beaconChannel.value(port);
}

void Station::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&Station::traffic))
        d->trafficHeard = true;
    else if (signal == QMetaMethod::fromSignal(&Station::packetLogged))
        d->packetsHeard = true;
}

void Station::Private::logPacket(int port, bool transmitted, const Packet &packet)
{
    // The history hears every packet as it is; the window's line is built
    // only while a window (or a live feed) listens.
    if (packetsHeard)
        Q_EMIT q->packetLogged(port, transmitted, packet);
    if (!trafficHeard) {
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
    const QScopedValueRollback sender(asker, packet.source);
    const QScopedValueRollback road(askerBack, back);
    const QScopedValueRollback numbered(
        askerNumbered, aprs::parseMessage(packet.info).value_or(aprs::Message()).numbered());
    const QList<StationAddOn *> list = addOns;
    for (StationAddOn *a : list) {
        if (!addOns.contains(a))
            continue;
        Q_EMIT a->NotifyRemoteCommand(strCallsign, strEffective, strReturn, intPort, strType,
                                      strText, blnDoneIt);
    }
    if (!blnDoneIt)
        queries.answer(port, packet, text);
}

} // namespace guidepost
