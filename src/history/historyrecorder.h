#pragma once
// Listens to the station and the add-on's host object and turns what goes
// by into history: every packet heard and sent, every query answered (with
// the info objects sent for it), the counts per port and per command, and
// the last packets kept in memory for when the database is off.

#include "history/history.h"

#include <QHash>
#include <QMap>
#include <QObject>

namespace guidepost {

class Station;
class UivAddOn;
struct Packet;

class HistoryRecorder : public QObject
{
    Q_OBJECT
public:
    static constexpr int recentKept = 500;

    // history may be nullptr or off: counts and the recent packets still work.
    HistoryRecorder(Station &station, History *history, QObject *parent = nullptr);

    // Listens to station in place of the one before (which may be gone).
    void watchStation(Station &station);

    // Connect after the add-on has connected its own handler: a query counts
    // as answered when the add-on said it was done with it.
    void watchAddOn(UivAddOn *addOn);

    QList<PacketRecord> recent(int limit, const QString &callsign = QString()) const;
    const QMap<int, quint64> &receivedPerPort() const { return received_; }
    const QMap<int, quint64> &sentPerPort() const { return sent_; }
    const QMap<QString, quint64> &queriesPerCommand() const { return queries_; }

    // What the station logged, as a record (the message's addressee found).
    static PacketRecord recordOf(int port, bool transmitted, const Packet &packet);

Q_SIGNALS:
    void packetRecorded(const PacketRecord &record);
    void queryRecorded(const QueryRecord &record);

private:
    void packetLogged(int port, bool transmitted, const Packet &packet);

    History *history_;
    QMetaObject::Connection stationLink_;
    QList<PacketRecord> recent_;
    QMap<int, quint64> received_;
    QMap<int, quint64> sent_;
    QMap<QString, quint64> queries_;
    QStringList objectsSinceReceived_;
};

} // namespace guidepost
