#include "history/historyreads.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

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

// The rows of a query over queries: t, sender, command, names.
QList<QueryRecord> queryRows(QSqlQuery &q)
{
    QList<QueryRecord> out;
    while (q.next()) {
        QueryRecord r;
        r.time = utc(q.value(0));
        r.sender = q.value(1).toString();
        r.command = q.value(2).toString();
        r.objects = q.value(3).toString().split(u' ', Qt::SkipEmptyParts);
        out.append(r);
    }
    return out;
}

} // namespace

QList<PacketRow> packetsBefore(History &history, qint64 beforeId, int limit,
                               const QString &callsign)
{
    QList<PacketRow> out;
    QSqlDatabase db = database(history);
    if (!db.isValid())
        return out;
    QSqlQuery q(db);
    const QString call = callsign.trimmed().toUpper();
    const qint64 before = beforeId > 0 ? beforeId : std::numeric_limits<qint64>::max();
    if (call.isEmpty()) {
        q.prepare(QLatin1String(packetColumns)
                  + QStringLiteral("WHERE id < ? ORDER BY id DESC LIMIT ?"));
        q.addBindValue(before);
        q.addBindValue(limit);
    } else {
        // The station's own packets along their links, newest first (from
        // the one before the cursor when the cursor is one of them), and
        // those addressed to it by their index; then the two merged.
        q.prepare(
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
                "ORDER BY id DESC LIMIT ?)) ORDER BY id DESC LIMIT ?"));
        for (const QVariant &v :
             {QVariant(before), QVariant(call), QVariant(before), QVariant(before), QVariant(limit),
              QVariant(before), QVariant(call), QVariant(before), QVariant(limit), QVariant(limit)})
            q.addBindValue(v);
    }
    if (!run(q))
        return out;
    while (q.next())
        out.append(packetRow(q));
    return out;
}

QList<HeardRow> heardStations(History &history, const QDateTime &since, int limit)
{
    QList<HeardRow> out;
    QSqlDatabase db = database(history);
    if (!db.isValid())
        return out;
    QSqlQuery q(db);
    // The last packet's own row gives its port and line: max(id) is the
    // last one written, and ids grow with time.
    q.prepare(QStringLiteral(
        "SELECT h.call, h.n, p.t, p.port, p.text, p.source FROM (SELECT upper(source) AS call, "
        "count(*) AS "
        "n, max(id) AS last FROM packets WHERE tx = 0 AND t >= ? GROUP BY upper(source)) h "
        "JOIN packets p ON p.id = h.last ORDER BY p.id DESC LIMIT ?"));
    q.addBindValue(since.toMSecsSinceEpoch());
    q.addBindValue(limit);
    if (!run(q))
        return out;
    while (q.next()) {
        HeardRow r;
        r.callsign = q.value(0).toString();
        r.packets = q.value(1).toInt();
        r.last = utc(q.value(2));
        r.port = q.value(3).toInt();
        r.lastText = q.value(4).toString();
        r.source = q.value(5).toString();
        out.append(r);
    }
    return out;
}

QStringList lastLinesFrom(History &history, const QString &source, int limit)
{
    QStringList out;
    QSqlDatabase db = database(history);
    if (!db.isValid())
        return out;
    QSqlQuery q(db);
    // The source as written and in upper case (as most write it), along the
    // links of its station's packets.
    q.prepare(QStringLiteral(
        "WITH RECURSIVE chain(id, prev, sid, hit, n) AS (SELECT p.id, p.prev, p.station, p.tx = 0 "
        "AND p.source IN (?, ?), p.tx = 0 AND p.source IN (?, ?) FROM stations s JOIN packets "
        "p ON p.id = s.lastid AND p.station = s.id WHERE s.call = upper(?) UNION ALL SELECT p.id, "
        "p.prev, p.station, p.tx = 0 AND p.source IN (?, ?), c.n + (p.tx = 0 AND p.source IN "
        "(?, ?)) FROM chain c JOIN packets p ON p.id = c.prev AND p.station = c.sid WHERE c.n < "
        "?) SELECT p.text FROM chain c JOIN packets p ON p.id = c.id WHERE c.hit ORDER BY c.id "
        "DESC LIMIT ?"));
    const QVariant as(source), upper(source.toUpper());
    for (const QVariant &v :
         {as, upper, as, upper, as, as, upper, as, upper, QVariant(limit), QVariant(limit)})
        q.addBindValue(v);
    if (!run(q))
        return out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

QList<QueryRecord> queriesOf(History &history, const QString &callsign, int limit)
{
    QList<QueryRecord> out;
    QSqlDatabase db = database(history);
    if (!db.isValid())
        return out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT t, sender, command, names FROM queries WHERE upper(sender) "
                             "= ? ORDER BY id DESC LIMIT ?"));
    q.addBindValue(callsign.trimmed().toUpper());
    q.addBindValue(limit);
    return run(q) ? queryRows(q) : out;
}

QList<QueryRecord> queriesSince(History &history, const QDateTime &since, int limit)
{
    QList<QueryRecord> out;
    QSqlDatabase db = database(history);
    if (!db.isValid())
        return out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT t, sender, command, names FROM queries WHERE t >= ? "
                             "ORDER BY id DESC LIMIT ?"));
    q.addBindValue(since.toMSecsSinceEpoch());
    q.addBindValue(limit);
    return run(q) ? queryRows(q) : out;
}

QList<PacketRow> conversationWith(History &history, const QString &station, const QString &peer,
                                  int limit)
{
    QList<PacketRow> out;
    QSqlDatabase db = database(history);
    if (!db.isValid())
        return out;
    QSqlQuery q(db);
    // The peer's messages as heard (in the case most stations write it, and
    // upper case) by its station's messages, and the station's own to it by
    // their addressee.
    const QString call = peer.trimmed().toUpper();
    q.prepare(QLatin1String(packetColumns)
              + QStringLiteral(
                  "WHERE id IN (SELECT id FROM packets WHERE station = (SELECT id FROM stations "
                  "WHERE call = ?) AND addressee <> '' AND source IN (?, ?) AND tx = 0 UNION "
                  "ALL SELECT id FROM packets WHERE upper(addressee) = ? AND addressee <> '' AND "
                  "source = ? AND tx "
                  "= 1) ORDER BY id DESC LIMIT ?"));
    q.addBindValue(call);
    q.addBindValue(call);
    q.addBindValue(peer.trimmed());
    q.addBindValue(call);
    q.addBindValue(station);
    q.addBindValue(limit);
    if (!run(q))
        return out;
    while (q.next())
        out.prepend(packetRow(q));
    return out;
}

QList<QPair<QString, int>> queriesPerSender(History &history, const QDateTime &since, int limit)
{
    QList<QPair<QString, int>> out;
    QSqlDatabase db = database(history);
    if (!db.isValid())
        return out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT upper(sender), count(*) FROM queries WHERE t >= ? GROUP BY "
                             "upper(sender) ORDER BY count(*) DESC, upper(sender) LIMIT ?"));
    q.addBindValue(since.toMSecsSinceEpoch());
    q.addBindValue(limit);
    if (!run(q))
        return out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toInt()});
    return out;
}

QList<PortCount> packetsPerPort(History &history, const QDateTime &since)
{
    QList<PortCount> out;
    QSqlDatabase db = database(history);
    if (!db.isValid())
        return out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT port, sum(tx = 0), sum(tx = 1) FROM packets WHERE t >= ? "
                             "GROUP BY port ORDER BY port"));
    q.addBindValue(since.toMSecsSinceEpoch());
    if (!run(q))
        return out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()});
    return out;
}

} // namespace guidepost
