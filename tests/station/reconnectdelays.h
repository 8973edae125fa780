#pragma once
// Reconnect delays for tests: a unit of milliseconds instead of a second,
// and the delays a port announced, read back in units.

#include "station/ports/port.h"
#include "station/station.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace guidepost::test {

constexpr int delayUnitMs = 20;

inline void shortDelays(Station &station)
{
    for (StationPort *p : station.ports())
        if (auto *r = qobject_cast<ReconnectingPort *>(p))
            r->setDelayUnit(delayUnitMs);
}

// The delays in the states, in order ("reconnecting in 80 ms" is 4).
inline QList<int> announcedDelays(const QStringList &states)
{
    static const QRegularExpression re(QStringLiteral("reconnecting in (\\d+) ms"));
    QList<int> out;
    for (const QString &s : states)
        if (const auto m = re.match(s); m.hasMatch())
            out << m.captured(1).toInt() / delayUnitMs;
    return out;
}

} // namespace guidepost::test
