/*
 * Puts objects on the air and takes them off again. A plot goes to the transmit callback at once;
 * a kill becomes a queue entry that sendDueKills works off, both straight from the kill and on
 * later ticks, so repeats depend on tick being called. The last plotted form of an object outlives
 * its kill, so that later kills can still carry it. Apart from this, packets that could not be
 * sent are held per port, and the channels an object was asked for on are remembered by name.
 */
#include "station/parts/objectbeacon.h"

#include "base/host.h"

namespace guidepost {

ObjectBeacon::ObjectBeacon(StationClock clock, Transmit transmit, WallClock wall)
    : clock_(std::move(clock))
    , wall_(std::move(wall))
    , transmit_(std::move(transmit))
{
}

void ObjectBeacon::setHome(double latitude, double longitude)
{
    homeLatitude_ = latitude;
    homeLongitude_ = longitude;
}

QDateTime ObjectBeacon::now() const
{
    // Only the time stamps inside objects use the wall clock; spacing and burst limits run on
    // clock_.
    return QDateTime::fromMSecsSinceEpoch(wall_ ? wall_() : clock_(), Qt::UTC);
}

void ObjectBeacon::dropKillRepeats(const QString &name)
{
    for (qsizetype i = 0; i < killRepeats_.size();)
        if (killRepeats_.at(i).object.name == name)
            killRepeats_.removeAt(i);
        else
            ++i;
}

bool ObjectBeacon::plot(const ObjectRecord &r)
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
    // Without this, a repeat still queued from an earlier kill would take the newly plotted object
    // off the air again.
    dropKillRepeats(o.name);
    live_.insert(o.name, o);
    plotted_.insert(o.name, o);
    transmit_(aprs::encodeObject(o, now()));
    return true;
}

QStringList ObjectBeacon::withdrawAll()
{
    // Set before the kills, since it lifts the burst limit in sendDueKills.
    closing_ = true;
    const QStringList live = liveNames();
    for (const QString &name : live)
        kill(name);
    return live;
}

bool ObjectBeacon::kill(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    aprs::Object o;
    live_.remove(name);
    // plotted_ is read but not erased, so a second kill of the name still finds position, symbol
    // and comment.
    if (const auto plotted = plotted_.constFind(name); plotted != plotted_.constEnd()) {
        o = plotted.value();
    } else {
        o.name = name;
        o.latitude = homeLatitude_;
        o.longitude = homeLongitude_;
    }
    o.alive = false;
    dropKillRepeats(name);
    // Due now and with all copies left, which marks it as a first copy. Killing a name again
    // restarts its count.
    killRepeats_.append({o, killCopies, clock_()});
    sendDueKills();
    return true;
}

void ObjectBeacon::tick()
{
    sendDueKills();
}

void ObjectBeacon::sendDueKills()
{
    const qint64 t = clock_();
    // Times leave the window once it has passed, or when the clock has stepped back behind them;
    // otherwise they could block sending for long.
    while (!killsSent_.isEmpty()
           && (t - killsSent_.first() >= killBurstWindowMs || t < killsSent_.first()))
        killsSent_.removeFirst();
    // First copies before repeats, each in the order it came.
    for (const bool first : {true, false}) {
        for (qsizetype i = 0; i < killRepeats_.size();) {
            KillRepeat &k = killRepeats_[i];
            if (k.due > t || (k.left == killCopies) != first) {
                ++i;
                continue;
            }
            // A full window ends both passes, and the rest stay due for a later tick. With 25
            // kills at once, 10 go at 0 s, 10 at 30 s, and at 60 s the last 5 go before 5 of the
            // first repeats.
            if (!closing_ && killsSent_.size() >= killBurst)
                return;
            killsSent_.append(t);
            transmit_(aprs::encodeObject(k.object, now()));
            if (--k.left <= 0) {
                killRepeats_.removeAt(i);
            } else {
                k.due = t + killSpacingMs;
                ++i;
            }
        }
    }
}

QList<QByteArray> ObjectBeacon::liveObjects() const
{
    const QDateTime at = now();
    QList<QByteArray> out;
    for (const aprs::Object &o : live_)
        out << aprs::encodeObject(o, at);
    return out;
}

QString ObjectBeacon::objectName(const QByteArray &info)
{
    // Ten bytes are the ";" and a full nine-character name; padding spaces stay in the result.
    return info.startsWith(';') && info.size() >= 10 ? QString::fromLatin1(info.mid(1, 9))
                                                     : QString();
}

void ObjectBeacon::keepUnsent(int port, const QString &name, const Packet &packet)
{
    unsent_[port].insert(name, packet);
}

void ObjectBeacon::sentOn(int port, const QString &name)
{
    if (auto it = unsent_.find(port); it != unsent_.end())
        it->remove(name);
}

QList<Packet> ObjectBeacon::takeUnsent(int port)
{
    // Taking removes the port's entry, so each packet is handed out once, in order of name.
    return unsent_.take(port).values();
}

void ObjectBeacon::askedOn(const QString &name, int port, int channel)
{
    QList<std::pair<int, int>> &asked = askedOn_[name];
    if (asked.contains(std::pair{port, channel}))
        return;
    asked.append({port, channel});
    if (askedOn_.size() > 4096) // names are few; a flood of them is not kept
        askedOn_.clear();
}

QList<int> ObjectBeacon::channelsAskedOn(const QString &name, int port) const
{
    QList<int> out;
    if (name.isEmpty())
        return out;
    for (const auto &[p, channel] : askedOn_.value(name))
        if (p == port)
            out << channel;
    return out;
}

} // namespace guidepost
