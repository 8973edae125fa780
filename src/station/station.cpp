#include "station/station.h"

#include "station/aprs.h"
#include "station/loopbackport.h"
#include "station/packet.h"
#include "station/portdescription.h"
#include "station/stationlog.h"
#include "station/stationsettings.h"
#include "station/stationmap.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QTimer>

namespace guidepost {

namespace {

constexpr qint64 sameCopyGapMs = 30'000;
// Waits after copy 1, 2, ... of a message; after the last, it is given up.
constexpr int retryWaitSeconds[] = {30, 60, 120, 240, 240};
constexpr int maxCopies = int(std::size(retryWaitSeconds));
constexpr int maxOutstandingPerAddressee = 3;
constexpr int killCopies = 3;
constexpr qint64 killSpacingMs = 60'000;
constexpr qint64 numberedMemoryMs = 30 * 60'000;
constexpr qint64 unnumberedMemoryMs = 60'000;
constexpr qint64 generalQueryMemoryMs = 5 * 60'000;
constexpr int maxPathLength = 8;
// Experimental destination (tocall) of the APZ block.
const QString tocall = QStringLiteral("APZGDP");

bool isGenericAlias(const QString &digi)
{
    const QString d = digi.toUpper();
    return d.startsWith(QLatin1String("WIDE")) || d.startsWith(QLatin1String("TRACE"))
           || d == QLatin1String("RELAY") || d.startsWith(QLatin1String("TCPIP"))
           || d.startsWith(QLatin1String("TCPXX")) || d.startsWith(QLatin1String("QA"))
           || d == QLatin1String("NOGATE") || d == QLatin1String("RFONLY");
}

// The digipeaters that carried the packet, in reverse, for a reply that
// takes the same road back. Generic aliases say nothing about the road.
QString returnPath(const QStringList &path)
{
    qsizetype lastUsed = -1;
    for (qsizetype i = 0; i < path.size(); ++i)
        if (path.at(i).endsWith(u'*'))
            lastUsed = i;
    QStringList back;
    for (qsizetype i = lastUsed; i >= 0; --i) {
        QString d = path.at(i);
        if (d.endsWith(u'*'))
            d.chop(1);
        if (isGenericAlias(d))
            return {};
        back << d;
    }
    return back.join(u',');
}

bool isPathElement(const QString &e)
{
    const qsizetype dash = e.indexOf(u'-');
    const QString base = dash < 0 ? e : e.left(dash);
    if (base.isEmpty() || base.size() > 6)
        return false;
    for (QChar c : base)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    if (dash >= 0) {
        bool ok = false;
        const int n = e.mid(dash + 1).toInt(&ok);
        if (!ok || n < 0 || n > 15 || e.mid(dash + 1).size() > 2)
            return false;
    }
    return true;
}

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

struct Station::Private
{
    struct Outgoing
    {
        QString addressee;
        QString path;
        int port = 0;
        QString text;
        QString number;
        QByteArray info;
        int copies = 0;
        qint64 due = 0;
    };
    struct HeldBack
    {
        int port;
        QString key;
        Packet packet;
        qint64 due;
    };
    struct KillRepeat
    {
        aprs::Object object;
        int left;
        qint64 due;
    };

    Station *q;
    QString hostFolder;
    StationSettings settings;
    StationMap *map = nullptr;
    QList<StationPort *> ports;
    LoopbackPort *loopback = nullptr;
    QList<StationAddOn *> addOns;
    QString data;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    QTimer timer;

    QList<Outgoing> outgoing;
    int nextNumber = 1;
    QHash<QString, qint64> handedOver; // sender|number|text -> forgotten at
    QHash<QString, qint64> lastCopy;
    QList<HeldBack> heldBack;
    // Objects are state, not news: what a port could not send while it was
    // down goes out once it is up, the latest plot or kill of each name only.
    QHash<int, QMap<QString, Packet>> unsentObjects;
    QList<KillRepeat> killRepeats;
    QMap<QString, aprs::Object> liveObjects;
    QHash<QString, QString> replyAckPeers; // callsign (upper) -> last number heard from it
    QHash<QString, qint64> generalQueries;
    StationCounters counters;

    qint64 nowMs() const { return clock().toMSecsSinceEpoch(); }
    StationPort *port(int number) const
    {
        for (StationPort *p : ports)
            if (p->number() == number)
                return p;
        return nullptr;
    }

    QStringList pathFor(const QString &requested) const;
    void sendOn(StationPort *port, const Packet &packet);
    void logPacket(int port, bool transmitted, const Packet &packet);
    // Sends the first copy of waiting messages, within the bound per
    // addressee; with bounded false, not on a port of its own that reaches no
    // network (a pipe, the loopback), where no channel can be flooded.
    void pump(bool bounded = true);
    void sendCopy(Outgoing &m);
    void stopRetries(const QString &peer, const QString &number, const char *why);
    void handleMessageToUs(int port, const Packet &packet, const aprs::Message &m);
    void answerStandardQuery(int port, const Packet &packet, const QString &text);
    bool sendPosition(int port);
    void sendUnnumbered(int port, const QString &addressee, const QString &path,
                        const QString &text);
    QString nextMessageNumber();

    bool plot(const ObjectRecord &record);
    bool kill(const QString &name);
    bool sendMessage(const QString &callsign, const QString &path, int port, const QString &text);
};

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
    return station_->d->plot(simple->record);
}

bool StationAddOn::KillObject(QString &name, qint32)
{
    return station_ && station_->d->kill(name);
}

bool StationAddOn::SendMessage(QString &callsign, QString &path, qint16 &port, QString &,
                               const QString &text)
{
    return station_ && station_->d->sendMessage(callsign, path, port, text);
}

// ---------------------------------------------------------------- station

Station::Station(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->timer.setInterval(1000);
    connect(&d->timer, &QTimer::timeout, this, &Station::tick);
}

Station::~Station()
{
    flushPorts();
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

    const bool callsignOk = aprs::isValidCallsign(d->settings.callsign);
    for (StationPort *p : std::as_const(d->ports)) {
        const int n = p->number();
        if (!d->loopback)
            d->loopback = qobject_cast<LoopbackPort *>(p);
        connect(p, &StationPort::received, this,
                [this, n](const Packet &packet) { handleReceived(n, packet); });
        connect(p, &StationPort::stateChanged, this, [this, n, p](const QString &state) {
            qCInfo(lcStation).noquote() << QStringLiteral("Port %1 (%2): %3").arg(n).arg(p->description(), state);
            Q_EMIT portStateChanged(n, state);
        });
        connect(p, &StationPort::connected, this, [this, p] {
            const QMap<QString, Packet> unsent = d->unsentObjects.take(p->number());
            for (const Packet &packet : unsent)
                d->sendOn(p, packet);
        });
        connect(p, &StationPort::inputEnded, this, [this] {
            flushHeldBack();
            closeHost();
        });
        if (p->reachesNetwork() && !callsignOk) {
            const QString reason =
                QStringLiteral("not transmitting: the station callsign \"%1\" is not a valid "
                               "callsign (set CALLSIGN= in [STATION] of %2)")
                    .arg(d->settings.callsign, path);
            p->setTransmitBlock(reason);
            qCWarning(lcStation).noquote() << QStringLiteral("Port %1 (%2): %3").arg(n).arg(p->description(), reason);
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
    const QList<StationAddOn *> addOns = d->addOns;
    for (StationAddOn *a : addOns)
        if (d->addOns.contains(a))
            Q_EMIT a->UIView32IsClosing();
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
    for (const Private::Outgoing &m : std::as_const(d->outgoing))
        out.append({m.addressee, m.number, m.text, m.port, m.copies});
    return out;
}

QStringList Station::objectsOnAir() const
{
    return d->liveObjects.keys();
}

const StationCounters &Station::counters() const
{
    return d->counters;
}

void Station::setClock(std::function<QDateTime()> clock)
{
    d->clock = std::move(clock);
}

void Station::tick()
{
    const qint64 now = d->nowMs();

    QList<Private::HeldBack> due;
    for (qsizetype i = 0; i < d->heldBack.size();) {
        if (d->heldBack.at(i).due <= now)
            due << d->heldBack.takeAt(i);
        else
            ++i;
    }
    for (const Private::HeldBack &h : std::as_const(due))
        if (StationPort *p = d->port(h.port))
            d->sendOn(p, h.packet);

    for (qsizetype i = 0; i < d->outgoing.size();) {
        Private::Outgoing &m = d->outgoing[i];
        if (m.copies == 0 || m.due > now) {
            ++i;
            continue;
        }
        if (m.copies >= maxCopies) {
            qCInfo(lcStation).noquote()
                << QStringLiteral("No ack from %1 for message %2 after %3 copies, given up")
                       .arg(m.addressee, m.number)
                       .arg(m.copies);
            ++d->counters.givenUp;
            d->outgoing.removeAt(i);
            continue;
        }
        d->sendCopy(m);
        ++i;
    }
    d->pump();

    for (qsizetype i = 0; i < d->killRepeats.size();) {
        Private::KillRepeat &k = d->killRepeats[i];
        if (k.due > now) {
            ++i;
            continue;
        }
        transmit(0, QString(), aprs::encodeObject(k.object, d->clock()));
        if (--k.left <= 0) {
            d->killRepeats.removeAt(i);
        } else {
            k.due = now + killSpacingMs;
            ++i;
        }
    }

    auto prune = [now](QHash<QString, qint64> &h, qint64 keep) {
        for (auto it = h.begin(); it != h.end();)
            it = now - it.value() >= keep ? h.erase(it) : std::next(it);
    };
    prune(d->lastCopy, sameCopyGapMs);
    prune(d->generalQueries, generalQueryMemoryMs);
    for (auto it = d->handedOver.begin(); it != d->handedOver.end();)
        it = it.value() <= now ? d->handedOver.erase(it) : std::next(it);
}

void Station::flushHeldBack()
{
    QList<Private::HeldBack> all;
    all.swap(d->heldBack);
    for (const Private::HeldBack &h : std::as_const(all))
        if (StationPort *p = d->port(h.port)) {
            d->lastCopy.remove(h.key);
            d->sendOn(p, h.packet);
        }
    // Replies still waiting behind the bound per addressee would otherwise
    // be lost with the station: on a pipe the rest of a long "?INFO" list
    // goes out once; on the air a burst would flood the channel.
    d->pump(false);
    int waiting = 0;
    for (const Private::Outgoing &m : std::as_const(d->outgoing))
        waiting += m.copies == 0;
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
        d->sendOn(p, packet);
        return;
    }
    for (StationPort *p : std::as_const(d->ports))
        d->sendOn(p, packet);
}

void Station::handleReceived(int port, const Packet &raw)
{
    Packet packet = raw;
    packet.info = cleanInfo(packet.info);
    d->logPacket(port, false, packet);

    // The received data line: leading character, header with the port,
    // line break, information field, line break.
    d->data = QStringLiteral("*") + tnc2Header(packet)
              + QStringLiteral(" <UI Port=%1>:\r\n").arg(port) + QString::fromLatin1(packet.info)
              + QStringLiteral("\r\n");
    const QList<StationAddOn *> addOns = d->addOns;
    for (StationAddOn *a : addOns)
        if (d->addOns.contains(a))
            Q_EMIT a->DataAvailable();

    if (aprs::sameCallsign(packet.source, d->settings.callsign))
        return; // our own packet, heard again through a digipeater

    if (const auto m = aprs::parseMessage(packet.info)) {
        if (aprs::sameCallsign(m->addressee, d->settings.callsign))
            d->handleMessageToUs(port, packet, *m);
        return;
    }

    if (packet.info.startsWith("?APRS?")) {
        const QString key = packet.source.toUpper() + u'|' + QString::fromLatin1(packet.info);
        if (d->generalQueries.contains(key))
            return;
        d->generalQueries.insert(key, d->nowMs());
        d->sendPosition(port);
    }
}

// ---------------------------------------------------------------- private

QStringList Station::Private::pathFor(const QString &requested) const
{
    const QString text = requested.trimmed().isEmpty() ? settings.path : requested;
    QStringList out;
    for (const QString &raw : text.split(u',', Qt::SkipEmptyParts)) {
        const QString e = raw.trimmed().toUpper();
        if (!isPathElement(e)) {
            qCWarning(lcStation).noquote() << "Path element" << raw << "is not a callsign or alias, left out";
            continue;
        }
        if (out.size() < maxPathLength)
            out << e;
    }
    return out;
}

void Station::Private::sendOn(StationPort *port, const Packet &original)
{
    if (!port->transmitBlock().isEmpty()) {
        qCWarning(lcStation).noquote()
            << QStringLiteral("Port %1 (%2): %3; dropped: %4")
                   .arg(port->number())
                   .arg(port->description(), port->transmitBlock(),
                        QString::fromLatin1(toTnc2(original)));
        return;
    }
    const Packet packet = port->adapt(original);
    const qint64 now = nowMs();
    const QString key = QString::number(port->number()) + u'|' + packet.destination + u'|'
                        + QString::fromLatin1(packet.info);
    const auto last = lastCopy.constFind(key);
    if (last != lastCopy.constEnd() && now - last.value() < sameCopyGapMs) {
        // Digipeaters and APRS-IS drop a copy this close to the former one.
        for (const HeldBack &h : std::as_const(heldBack))
            if (h.key == key)
                return;
        heldBack.append({port->number(), key, original, last.value() + sameCopyGapMs});
        return;
    }
    // An object's name: the 9 characters after ";".
    const QString objectName = packet.info.startsWith(';') && packet.info.size() >= 10
                                   ? QString::fromLatin1(packet.info.mid(1, 9))
                                   : QString();
    if (!port->transmit(packet)) {
        const bool keep = !objectName.isEmpty();
        if (keep)
            unsentObjects[port->number()].insert(objectName, original);
        qCWarning(lcStation).noquote()
            << QStringLiteral("Port %1 (%2): not sent (%3)%4: %5")
                   .arg(port->number())
                   .arg(port->description(), port->state(),
                        keep ? QStringLiteral(", kept until the port is up") : QString(),
                        QString::fromLatin1(toTnc2(packet)));
        return;
    }
    if (!objectName.isEmpty()) {
        if (auto it = unsentObjects.find(port->number()); it != unsentObjects.end())
            it->remove(objectName);
    }
    lastCopy.insert(key, now);
    logPacket(port->number(), true, packet);
}

void Station::Private::logPacket(int port, bool transmitted, const Packet &packet)
{
    const QString tnc2 = QString::fromLatin1(toTnc2(packet));
    qCInfo(lcStationTraffic).noquote()
        << QStringLiteral("port %1 %2 %3").arg(port).arg(transmitted ? QLatin1String("TX") : QLatin1String("RX"), tnc2);
    const QString line = QStringLiteral("%1  port %2  %3  %4")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                             .arg(port)
                             .arg(transmitted ? QLatin1String("TX") : QLatin1String("RX"), tnc2);
    Q_EMIT q->traffic(line);
    Q_EMIT q->packetLogged(port, transmitted, packet);
}

QString Station::Private::nextMessageNumber()
{
    for (int tries = 0; tries < 99; ++tries) {
        const QString n = QString::number(nextNumber);
        nextNumber = nextNumber >= 99 ? 1 : nextNumber + 1;
        bool inUse = false;
        for (const Outgoing &m : std::as_const(outgoing))
            inUse = inUse || m.number == n;
        if (!inUse)
            return n;
    }
    return QString::number(nextNumber);
}

void Station::Private::pump(bool bounded)
{
    for (Outgoing &m : outgoing) {
        if (m.copies > 0)
            continue;
        int inFlight = 0;
        for (const Outgoing &o : std::as_const(outgoing))
            if (o.copies > 0 && aprs::sameCallsign(o.addressee, m.addressee))
                ++inFlight;
        const StationPort *target = port(m.port);
        const bool unbounded = !bounded && target && !target->reachesNetwork();
        if (!unbounded && inFlight >= maxOutstandingPerAddressee)
            continue;
        m.number = nextMessageNumber();
        const auto peer = replyAckPeers.constFind(m.addressee.toUpper());
        m.info = peer == replyAckPeers.constEnd()
                     ? aprs::encodeMessage(m.addressee, m.text, m.number)
                     : aprs::encodeMessage(m.addressee, m.text, m.number, true, peer.value());
        sendCopy(m);
    }
}

void Station::Private::sendCopy(Outgoing &m)
{
    if (m.copies > 0)
        ++counters.retries;
    q->transmit(m.port, m.path, m.info);
    m.due = nowMs() + qint64(retryWaitSeconds[m.copies]) * 1000;
    ++m.copies;
}

void Station::Private::stopRetries(const QString &peer, const QString &number, const char *why)
{
    for (qsizetype i = 0; i < outgoing.size(); ++i) {
        const Outgoing &m = outgoing.at(i);
        if (m.copies > 0 && m.number == number && aprs::sameCallsign(m.addressee, peer)) {
            qCDebug(lcStation).noquote() << "Message" << number << "to" << peer << why;
            outgoing.removeAt(i);
            pump();
            return;
        }
    }
}

void Station::Private::handleMessageToUs(int port, const Packet &packet, const aprs::Message &m)
{
    const QString sender = packet.source;
    const QString back = returnPath(packet.path);
    if (m.kind == aprs::Message::Kind::Ack) {
        ++counters.acksReceived;
        stopRetries(sender, m.number, "acknowledged");
        return;
    }
    if (m.kind == aprs::Message::Kind::Rej) {
        stopRetries(sender, m.number, "rejected");
        return;
    }
    if (m.replyAck)
        replyAckPeers.insert(sender.toUpper(), m.number);

    const bool group = aprs::isGroupAddressee(m.addressee);
    if (m.numbered() && !group) {
        ++counters.acksSent;
        q->transmit(port, back, aprs::encodeAck(sender, m.number));
    }
    if (!m.ackedNumber.isEmpty())
        stopRetries(sender, m.ackedNumber, "acknowledged in a reply");

    const QString key = sender.toUpper() + u'|' + m.number + u'|' + m.text;
    if (const auto seen = handedOver.constFind(key);
        seen != handedOver.constEnd() && seen.value() > nowMs())
        return;
    handedOver.insert(key, nowMs() + (m.numbered() ? numberedMemoryMs : unnumberedMemoryMs));

    QString strCallsign = sender;
    QString strEffective = packet.path.join(u',');
    QString strReturn = back;
    qint16 intPort = qint16(port);
    QString strType = QStringLiteral("A");
    QString strText = m.text;
    bool blnDoneIt = false;
    const QList<StationAddOn *> list = addOns;
    for (StationAddOn *a : list) {
        if (!addOns.contains(a))
            continue;
        Q_EMIT a->NotifyRemoteCommand(strCallsign, strEffective, strReturn, intPort, strType,
                                      strText, blnDoneIt);
    }
    if (!blnDoneIt)
        answerStandardQuery(port, packet, m.text);
}

void Station::Private::answerStandardQuery(int port, const Packet &packet, const QString &text)
{
    const QString query = text.trimmed().toUpper();
    const QString back = returnPath(packet.path);
    if (query == QLatin1String("?APRSP") || query == QLatin1String("?APRS?")) {
        if (!sendPosition(port))
            sendUnnumbered(port, packet.source, back, QStringLiteral("No position set"));
    } else if (query == QLatin1String("?APRSS")) {
        q->transmit(port, QString(), '>' + settings.status.left(62).toLatin1());
    } else if (query == QLatin1String("?APRSO")) {
        const QDateTime now = clock();
        for (const aprs::Object &o : std::as_const(liveObjects))
            q->transmit(port, QString(), aprs::encodeObject(o, now));
    } else if (query == QLatin1String("?APRST") || query == QLatin1String("?PING?")) {
        sendUnnumbered(port, packet.source, back, tnc2Header(packet).left(aprs::maxMessageText));
    }
}

bool Station::Private::sendPosition(int port)
{
    const auto lat = aprs::parseLatitude(settings.latitude);
    const auto lon = aprs::parseLongitude(settings.longitude);
    if (!lat || !lon) {
        qCWarning(lcStation) << "No position to send: LATITUDE= and LONGITUDE= of [STATION]"
                                " are not APRS positions";
        return false;
    }
    q->transmit(port, QString(),
                aprs::encodePosition(*lat, *lon, settings.symbol.at(0), settings.symbol.at(1),
                                     settings.status));
    return true;
}

void Station::Private::sendUnnumbered(int port, const QString &addressee, const QString &path,
                                      const QString &text)
{
    q->transmit(port, path, aprs::encodeMessage(addressee, text, QString()));
}

bool Station::Private::plot(const ObjectRecord &r)
{
    aprs::Object o;
    o.name = r.objectName;
    o.alive = true;
    o.latitude = r.latitude;
    o.longitude = r.longitude;
    o.comment = r.comment;
    if (!r.symbol.isEmpty())
        o.symbol = r.symbol.at(0);
    if (!r.symbolTable.isEmpty())
        o.symbolTable = r.symbolTable.at(0);
    if (o.name.trimmed().isEmpty())
        return false;
    for (qsizetype i = 0; i < killRepeats.size();)
        if (killRepeats.at(i).object.name == o.name)
            killRepeats.removeAt(i);
        else
            ++i;
    liveObjects.insert(o.name, o);
    q->transmit(0, QString(), aprs::encodeObject(o, clock()));
    return true;
}

bool Station::Private::kill(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    aprs::Object o;
    if (liveObjects.contains(name)) {
        o = liveObjects.take(name);
    } else {
        o.name = name;
        o.latitude = aprs::parseLatitude(settings.latitude).value_or(0.0);
        o.longitude = aprs::parseLongitude(settings.longitude).value_or(0.0);
    }
    o.alive = false;
    for (qsizetype i = 0; i < killRepeats.size();)
        if (killRepeats.at(i).object.name == name)
            killRepeats.removeAt(i);
        else
            ++i;
    q->transmit(0, QString(), aprs::encodeObject(o, clock()));
    killRepeats.append({o, killCopies - 1, nowMs() + killSpacingMs});
    return true;
}

bool Station::Private::sendMessage(const QString &callsign, const QString &path, int port,
                                   const QString &text)
{
    const QString to = callsign.trimmed().toUpper();
    if (to.isEmpty())
        return false;
    for (const QString &piece : aprs::splitText(text)) {
        Outgoing m;
        m.addressee = to;
        m.path = path;
        m.port = port;
        m.text = piece;
        outgoing.append(m);
    }
    pump();
    return true;
}

} // namespace guidepost
