#include "history/historyreads.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace guidepost {

namespace {

// The history's connection after what waits is written; invalid while off.
QSqlDatabase database(History &history)
{
    history.flush();
    if (!history.available())
        return {};
    return QSqlDatabase::database(history.connectionName(), false);
}

bool run(QSqlQuery &q)
{
    if (q.exec())
        return true;
    qCWarning(lcHistory).noquote() << "History not read:" << q.lastError().text();
    return false;
}

QDateTime utc(const QVariant &ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms.toLongLong(), Qt::UTC);
}

PacketRow packetRow(const QSqlQuery &q)
{
    PacketRow r;
    r.id = q.value(0).toLongLong();
    r.record.time = utc(q.value(1));
    r.record.port = q.value(2).toInt();
    r.record.transmitted = q.value(3).toInt() != 0;
    r.record.source = q.value(4).toString();
    r.record.addressee = q.value(5).toString();
    r.record.text = q.value(6).toString();
    return r;
}

const char *packetColumns = "SELECT id, t, port, tx, source, addressee, text FROM packets ";

// A row of a query over queries: t, sender, command, names.
QueryRecord queryRow(const QSqlQuery &q)
{
    QueryRecord r;
    r.time = utc(q.value(0));
    r.sender = q.value(1).toString();
    r.command = q.value(2).toString();
    r.objects = q.value(3).toString().split(u' ', Qt::SkipEmptyParts);
    return r;
}

// The rows of one statement with its values bound in turn, each made by
// row from the query standing on it; none while the history is off or the
// statement fails.
template<typename Row, typename MakeRow>
QList<Row> select(History &history, const QString &sql, const QVariantList &values, MakeRow row)
{
    QList<Row> out;
    QSqlDatabase db = database(history);
    if (!db.isValid())
        return out;
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!run(q))
        return out;
    while (q.next())
        out.append(row(q));
    return out;
}

} // namespace

QList<PacketRow> packetsBefore(History &history, qint64 beforeId, int limit,
                               const QString &callsign)
{
    const QString call = callsign.trimmed().toUpper();
    const qint64 before = beforeId > 0 ? beforeId : std::numeric_limits<qint64>::max();
    if (call.isEmpty())
        return select<PacketRow>(history,
                                 QLatin1String(packetColumns)
                                     + QStringLiteral("WHERE id < ? ORDER BY id DESC LIMIT ?"),
                                 {before, limit}, packetRow);
    // The station's own packets along their links, newest first (from the
    // one before the cursor when the cursor is one of them), and those
    // addressed to it by their index; then the two merged.
    return select<PacketRow>(
        history,
        QLatin1String(packetColumns)
            + QStringLiteral(
                "WHERE id IN (WITH RECURSIVE s(sid, start) AS (SELECT id, coalesce((SELECT prev "
                "FROM "
                "packets WHERE id = ? AND station = stations.id), lastid) FROM stations WHERE call "
                "= ?), chain(id, prev, sid, n) AS (SELECT p.id, p.prev, p.station, p.id < ? FROM "
                "s JOIN packets p ON p.id = s.start AND p.station = s.sid UNION ALL SELECT p.id, "
                "p.prev, p.station, c.n + (p.id < ?) FROM chain c JOIN packets p ON p.id = c.prev "
                "AND p.station = c.sid WHERE c.n < ?) SELECT id FROM chain WHERE id < ? UNION ALL "
                "SELECT id FROM (SELECT id FROM packets WHERE upper(addressee) = ? AND addressee "
                "<> '' AND id < ? "
                "ORDER BY id DESC LIMIT ?)) ORDER BY id DESC LIMIT ?"),
        {before, call, before, before, limit, before, call, before, limit, limit}, packetRow);
}

QList<HeardRow> heardStations(History &history, const QDateTime &since, int limit)
{
    // The last packet's own row gives its port and line: max(id) is the
    // last one written, and ids grow with time.
    return select<HeardRow>(
        history,
        QStringLiteral(
            "SELECT h.call, h.n, p.t, p.port, p.text, p.source FROM (SELECT upper(source) AS call, "
            "count(*) AS "
            "n, max(id) AS last FROM packets WHERE tx = 0 AND t >= ? GROUP BY upper(source)) h "
            "JOIN packets p ON p.id = h.last ORDER BY p.id DESC LIMIT ?"),
        {since.toMSecsSinceEpoch(), limit}, [](const QSqlQuery &q) {
            HeardRow r;
            r.callsign = q.value(0).toString();
            r.packets = q.value(1).toInt();
            r.last = utc(q.value(2));
            r.port = q.value(3).toInt();
            r.lastText = q.value(4).toString();
            r.source = q.value(5).toString();
            return r;
        });
}

QStringList lastLinesFrom(History &history, const QString &source, int limit)
{
    // The source as written and in upper case (as most write it), along the
    // links of its station's packets.
    const QVariant as(source), upper(source.toUpper());
    return select<QString>(
        history,
        QStringLiteral(
            "WITH RECURSIVE chain(id, prev, sid, hit, n) AS (SELECT p.id, p.prev, p.station, p.tx "
            "= 0 "
            "AND p.source IN (?, ?), p.tx = 0 AND p.source IN (?, ?) FROM stations s JOIN packets "
            "p ON p.id = s.lastid AND p.station = s.id WHERE s.call = upper(?) UNION ALL SELECT "
            "p.id, "
            "p.prev, p.station, p.tx = 0 AND p.source IN (?, ?), c.n + (p.tx = 0 AND p.source IN "
            "(?, ?)) FROM chain c JOIN packets p ON p.id = c.prev AND p.station = c.sid WHERE c.n "
            "< "
            "?) SELECT p.text FROM chain c JOIN packets p ON p.id = c.id WHERE c.hit ORDER BY c.id "
            "DESC LIMIT ?"),
        {as, upper, as, upper, as, as, upper, as, upper, limit, limit},
        [](const QSqlQuery &q) { return q.value(0).toString(); });
}

QList<QueryRecord> queriesOf(History &history, const QString &callsign, int limit)
{
    return select<QueryRecord>(history,
                               QStringLiteral("SELECT t, sender, command, names FROM queries "
                                              "WHERE upper(sender) = ? ORDER BY id DESC LIMIT ?"),
                               {callsign.trimmed().toUpper(), limit}, queryRow);
}

QList<QueryRecord> queriesSince(History &history, const QDateTime &since, int limit)
{
    return select<QueryRecord>(history,
                               QStringLiteral("SELECT t, sender, command, names FROM queries "
                                              "WHERE t >= ? ORDER BY id DESC LIMIT ?"),
                               {since.toMSecsSinceEpoch(), limit}, queryRow);
}

QList<PacketRow> conversationWith(History &history, const QString &station, const QString &peer,
                                  int limit)
{
    // The peer's messages as heard (in the case most stations write it, and
    // upper case) by its station's messages, and the station's own to it by
    // their addressee; oldest first.
    const QString call = peer.trimmed().toUpper();
    QList<PacketRow> rows = select<PacketRow>(
        history,
        QLatin1String(packetColumns)
            + QStringLiteral(
                "WHERE id IN (SELECT id FROM packets WHERE station = (SELECT id FROM stations "
                "WHERE call = ?) AND addressee <> '' AND source IN (?, ?) AND tx = 0 UNION "
                "ALL SELECT id FROM packets WHERE upper(addressee) = ? AND addressee <> '' AND "
                "source = ? AND tx "
                "= 1) ORDER BY id DESC LIMIT ?"),
        {call, call, peer.trimmed(), call, station, limit}, packetRow);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

QList<QPair<QString, int>> queriesPerSender(History &history, const QDateTime &since, int limit)
{
    return select<QPair<QString, int>>(
        history,
        QStringLiteral("SELECT upper(sender), count(*) FROM queries WHERE t >= ? GROUP BY "
                       "upper(sender) ORDER BY count(*) DESC, upper(sender) LIMIT ?"),
        {since.toMSecsSinceEpoch(), limit}, [](const QSqlQuery &q) {
            return QPair<QString, int>(q.value(0).toString(), q.value(1).toInt());
        });
}

QList<PortCount> packetsPerPort(History &history, const QDateTime &since)
{
    return select<PortCount>(
        history,
        QStringLiteral("SELECT port, sum(tx = 0), sum(tx = 1) FROM packets "
                       "WHERE t >= ? GROUP BY port ORDER BY port"),
        {since.toMSecsSinceEpoch()}, [](const QSqlQuery &q) {
            return PortCount{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
        });
}

} // namespace guidepost
