/*
 * Turns port descriptions into a set of ports not yet open, and answers lookups over that set.
 * makePortSet checks the list as a whole, creates the ports one by one in a local set, puts a
 * transmit block on those that reach a network, and fills out last. A caller therefore keeps its
 * old set when a rule is broken.
 */
#include "station/ports/portset.h"

#include "station/codec/aprs.h"
#include "station/common/stationlog.h"
#include "station/common/stationsettings.h"
#include "station/ports/loopbackport.h"
#include "station/ports/portdescription.h"

namespace guidepost {

StationPort *PortSet::port(int number) const
{
    for (StationPort *p : ports)
        if (p->number() == number)
            return p;
    return nullptr;
}

LoopbackPort *PortSet::loopback() const
{
    for (StationPort *p : ports)
        if (auto *l = qobject_cast<LoopbackPort *>(p))
            return l;
    return nullptr;
}

void PortSet::flush() const
{
    // One deadline starts here and covers the whole set: with 5000, three slow ports share five
    // seconds rather than having five each.
    flushTogether(ports, QDeadlineTimer(endWaitMs));
}

QString PortSet::names() const
{
    QStringList out;
    for (const StationPort *p : ports)
        out << QStringLiteral("%1 %2").arg(p->number()).arg(p->description());
    return out.join(QStringLiteral(", "));
}

bool makePortSet(const QStringList &configured, const StationSettings &settings,
                 const QString &settingsPath, QObject *parent, PortSet &out, QString *error)
{
    const QStringList descriptions = configured.isEmpty() ? QStringList{QStringLiteral("loopback")}
                                                          : configured;
    if (const QString why = portListProblem(descriptions); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    PortSet made;
    made.endWaitMs = settings.endWaitMs;
    for (int i = 0; i < descriptions.size(); ++i) {
        QString why;
        StationPort *p = createPort(descriptions.at(i), i + 1, settings, parent, &why);
        if (!p) {
            // The ports made so far are already children of parent, so without this they would
            // live on after a failure.
            qDeleteAll(made.ports);
            if (error)
                *error = why;
            return false;
        }
        made.ports << p;
        // The result is used unchecked because createPort has just accepted the same description.
        // Index 0 is stored under port number 1.
        made.beaconChannel.insert(i + 1,
                                  parsePortDescription(descriptions.at(i), nullptr)->channel);
    }
    const QString block = aprs::callsignTransmitBlock(settings.callsign, settingsPath);
    for (StationPort *p : std::as_const(made.ports)) {
        if (block.isEmpty() || !p->reachesNetwork())
            continue;
        p->setTransmitBlock(block);
        qCWarning(lcStation).noquote()
            << QStringLiteral("Port %1 (%2): %3").arg(p->number()).arg(p->description(), block);
    }
    out = made;
    return true;
}

} // namespace guidepost
