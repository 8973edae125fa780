#pragma once
// Reads of the history for the web console's pages that look back further
// than the Traffic page's recent list: packets page by page, the stations
// heard with their counts, the queries of each sender, the packets between
// the station and one peer, and counts per sender and per port. Each reads
// what is waiting first; all return nothing while the history is off.

#include "history/history.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace guidepost {

struct PacketRow
{
    qint64 id = 0; // grows with every packet written: a cursor for paging
    PacketRecord record;
};

// Up to limit packets older than beforeId (0: from the newest), newest
// first; callsign, when given, as source or message addressee.
QList<PacketRow> packetsBefore(History &history, qint64 beforeId, int limit,
                               const QString &callsign = QString());

struct HeardRow
{
    QString callsign; // upper case
    QString source; // as the last packet had it
    QDateTime last; // UTC
    int port = 0; // of the last packet
    int packets = 0; // since `since`
    QString lastText; // the last packet's TNC2 line
};

// The stations heard since `since`, the one heard last first.
QList<HeardRow> heardStations(History &history, const QDateTime &since, int limit);

// The last lines heard from source, as it is written or in upper case
// (newest first), to find its position in.
QStringList lastLinesFrom(History &history, const QString &source, int limit);

// The queries of callsign, newest first.
QList<QueryRecord> queriesOf(History &history, const QString &callsign, int limit);
// Every query since `since`, newest first.
QList<QueryRecord> queriesSince(History &history, const QDateTime &since, int limit);

// The messages, acks and rejects between the station (as station) and peer
// in both directions (oldest first): what peer sent with an addressee, and
// what station sent to peer.
QList<PacketRow> conversationWith(History &history, const QString &station, const QString &peer,
                                  int limit);

// Queries answered since `since` per sender, the busiest first.
QList<QPair<QString, int>> queriesPerSender(History &history, const QDateTime &since,
                                            int limit = 100);

struct PortCount
{
    int port = 0;
    int received = 0;
    int sent = 0;
};
// Packets heard and sent since `since`, per port.
QList<PortCount> packetsPerPort(History &history, const QDateTime &since);

} // namespace guidepost
