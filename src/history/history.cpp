#include "history/history.h"

#include "history/historyupkeep.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QThread>
#include <QTimeZone>
#include <QVariant>

namespace guidepost {

Q_LOGGING_CATEGORY(lcHistory, "guidepost.history")

namespace {

QAtomicInt connectionCounter;

constexpr qint64 hourMs = 3600'000;
constexpr qint64 dayMs = 24 * hourMs;

// A null QString binds as SQL NULL; the columns hold text, empty or not.
QString text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

QString sqlError(const QSqlQuery &q)
{
    return q.lastError().text();
}

} // namespace

History::History(QObject *parent)
    : QObject(parent)
    , connection_(
          QStringLiteral("guidepost-history-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    , longWrite_(std::make_shared<std::atomic<bool>>(false))
{
    flushTimer_.setInterval(flushIntervalMs);
    connect(&flushTimer_, &QTimer::timeout, this, &History::flush);
}

History::~History()
{
    stopUpkeep();
    if (open_) {
        flush();
        markClean(true);
    }
    flushTimer_.stop();
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(connection_))
        QSqlDatabase::removeDatabase(connection_);
}

bool History::fail(const QString &why, bool close)
{
    ++errors_;
    const bool changed = why != problem_;
    problem_ = why;
    if (changed)
        qCWarning(lcHistory).noquote() << why;
    if (close && open_) {
        open_ = false;
        flushTimer_.stop();
        pendingPackets_.clear();
        pendingQueries_.clear();
        qCWarning(lcHistory) << "The information point goes on without history";
    }
    if (changed)
        Q_EMIT failed(why);
    return false;
}

namespace {
// A connection to the file at path, not yet open. Another process holding a
// lock waits a little, not forever; a "file:" URI may carry SQLite's own
// options (mode=ro, ...).
QSqlDatabase addConnection(const QString &name, const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(
        path.startsWith(QLatin1String("file:"))
            ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(History::busyTimeoutMs)
            : QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(History::busyTimeoutMs));
    return db;
}
} // namespace

bool History::openForReading(const QString &path)
{
    path_ = path;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return fail(QStringLiteral("No history: the SQLite driver of Qt is not installed"), true);
    QSqlDatabase db = addConnection(connection_, path);
    if (!db.open())
        return fail(
            QStringLiteral("History not read: cannot open %1: %2").arg(path, db.lastError().text()),
            true);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA query_only=1"))) {
        const QString why = sqlError(q);
        db.close();
        return fail(QStringLiteral("History not read: %1").arg(why), true);
    }
    open_ = true;
    return true;
}

bool History::open(const QString &path, int keepDays, int maxMegabytes)
{
    path_ = path;
    keepDays_ = std::max(1, keepDays);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return fail(QStringLiteral("No history: the SQLite driver of Qt is not installed"), true);
    QSqlDatabase db = addConnection(connection_, path);
    if (!db.open())
        return fail(
            QStringLiteral("No history: cannot open %1: %2").arg(path, db.lastError().text()),
            true);
    QSqlQuery q(db);
    auto unusable = [&](const QString &why) {
        db.close();
        return fail(QStringLiteral("No history: %1 is not usable: %2").arg(path, why), true);
    };
    // Nothing here reads the whole file: start-up does not grow with it.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
        return unusable(sqlError(q));
    const bool fresh = q.value(0).toInt() == 0;
    q.finish();
    QStringList steps;
    // A new file gives freed pages back to the file system.
    if (fresh)
        steps << QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL");
    steps << QStringLiteral("PRAGMA journal_mode=WAL")
          << QStringLiteral("PRAGMA synchronous=NORMAL")
          << QStringLiteral("PRAGMA journal_size_limit=8388608")
          << QStringLiteral("CREATE TABLE IF NOT EXISTS packets (id INTEGER PRIMARY KEY, t INTEGER "
                            "NOT NULL, port INTEGER NOT NULL, tx INTEGER NOT NULL, source TEXT NOT "
                            "NULL, addressee TEXT NOT NULL, text TEXT NOT NULL)")
          << QStringLiteral("CREATE INDEX IF NOT EXISTS packets_t ON packets(t)")
          << QStringLiteral("CREATE TABLE IF NOT EXISTS queries (id INTEGER PRIMARY KEY, t INTEGER "
                            "NOT NULL, sender TEXT NOT NULL, command TEXT NOT NULL, objects "
                            "INTEGER NOT NULL, names TEXT NOT NULL)")
          << QStringLiteral("CREATE INDEX IF NOT EXISTS queries_t ON queries(t)")
          // The stations heard, kept as packets arrive: the statistics count
          // these instead of scanning the packets.
          << QStringLiteral("CREATE TABLE IF NOT EXISTS stations (call TEXT PRIMARY KEY, last "
                            "INTEGER NOT NULL) WITHOUT ROWID")
          << QStringLiteral("CREATE INDEX IF NOT EXISTS stations_last ON stations(last)")
          << QStringLiteral("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT "
                            "NULL)");
    for (const QString &statement : std::as_const(steps))
        if (!q.exec(statement))
            return unusable(sqlError(q));
    auto meta = [&q](const char *key) {
        q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
        q.addBindValue(QString::fromLatin1(key));
        return q.exec() && q.next() ? q.value(0).toString() : QString();
    };
    const QString clean = meta("clean");
    const bool schemaDone = meta("schema") == QLatin1String("2");
    q.finish();
    bool migrate = false;
    if (fresh) {
        // An empty file gets the callsign indexes at once.
        for (const char *s : {"CREATE INDEX packets_source_up ON packets(upper(source))",
                              "CREATE INDEX packets_addressee_up ON packets(upper(addressee))",
                              "INSERT OR REPLACE INTO meta (key, value) VALUES ('schema', '2')"})
            if (!q.exec(QString::fromLatin1(s)))
                return unusable(sqlError(q));
    } else {
        migrate = !schemaDone;
    }
    // The file is checked only when the last run did not close it.
    const bool check = !fresh && clean != QLatin1String("1");
    if (!markClean(false))
        return unusable(db.lastError().text());
    open_ = true;
    problem_.clear();
    startUpkeep(check, migrate, qint64(std::max(0, maxMegabytes)) * 1024 * 1024);
    return true;
}

bool History::markClean(bool clean)
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES ('clean', ?)"));
    q.addBindValue(clean ? QStringLiteral("1") : QStringLiteral("0"));
    return q.exec();
}

void History::startUpkeep(bool check, bool migrate, qint64 maxBytes)
{
    // Tests and tools open files through URIs of their own and drive an
    // upkeep themselves.
    if (path_.startsWith(QLatin1String("file:")))
        return;
    auto *upkeep = new HistoryUpkeep({path_, keepDays_, maxBytes, check, migrate}, longWrite_);
    upkeepThread_ = std::make_unique<QThread>();
    upkeepThread_->setObjectName(QStringLiteral("history"));
    upkeep->moveToThread(upkeepThread_.get());
    connect(upkeep, &HistoryUpkeep::fault, this,
            [this](const QString &why, bool closing) { fail(why, closing); });
    connect(upkeep, &HistoryUpkeep::checked, this, [](const QString &result) {
        qCInfo(lcHistory).noquote() << "History checked after an unclean end:" << result;
    });
    connect(upkeepThread_.get(), &QThread::finished, upkeep, &QObject::deleteLater);
    upkeepThread_->start(QThread::LowPriority);
    {
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    }
    upkeep_ = upkeep;
    QMetaObject::invokeMethod(upkeep, &HistoryUpkeep::start);
}

void History::stopUpkeep()
{
    if (!upkeepThread_)
        return;
    static_cast<HistoryUpkeep *>(upkeep_)->stop();
    upkeepThread_->quit();
    // A check of a large file after an unclean end may still run: it is
    // left to the end of the process rather than waited for.
    if (!upkeepThread_->wait(5000)) {
        qCWarning(lcHistory) << "The history check still runs; left to the end";
        (void)upkeepThread_.release();
    }
    upkeepThread_.reset();
    upkeep_ = nullptr;
}

void History::addPacket(const PacketRecord &record)
{
    if (!open_)
        return;
    if (pendingPackets_.size() >= maxPending)
        pendingPackets_.removeFirst();
    pendingPackets_.append(record);
    if (pendingPackets_.size() >= maxBatch)
        flush();
    else if (!flushTimer_.isActive())
        flushTimer_.start();
}

void History::addQuery(const QueryRecord &record)
{
    if (!open_)
        return;
    if (pendingQueries_.size() >= maxPending)
        pendingQueries_.removeFirst();
    pendingQueries_.append(record);
    if (!flushTimer_.isActive())
        flushTimer_.start();
}

void History::flush()
{
    // Rows that could not be written yet keep the timer running.
    const auto idle = qScopeGuard([this] {
        if (pendingPackets_.isEmpty() && pendingQueries_.isEmpty())
            flushTimer_.stop();
    });
    if (!open_ || (pendingPackets_.isEmpty() && pendingQueries_.isEmpty()))
        return;
    // The upkeep builds an index: the rows wait rather than the station.
    if (*longWrite_)
        return;
    if (!path_.startsWith(QLatin1String("file:"))) {
        const QStorageInfo disk(QFileInfo(path_).absolutePath());
        if (disk.isValid() && disk.bytesAvailable() >= 0
            && disk.bytesAvailable() < diskReserveBytes) {
            pendingPackets_.clear();
            pendingQueries_.clear();
            fail(QStringLiteral("History not written: less than %1 MB free on the disk, kept for "
                                "the object and settings files")
                     .arg(diskReserveBytes / (1024 * 1024)),
                 false);
            return;
        }
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.transaction()) {
        // Locked by another process: the rows wait for the next round.
        fail(QStringLiteral("History not written: %1").arg(db.lastError().text()), false);
        return;
    }
    bool ok = true;
    QString why;
    bool busy = false;
    auto failedOn = [&](const QSqlQuery &query) {
        ok = false;
        why = sqlError(query);
        // SQLITE_BUSY, SQLITE_LOCKED: another process holds the file for now.
        const QString code = query.lastError().nativeErrorCode();
        busy = code == QLatin1String("5") || code == QLatin1String("6");
    };
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO packets (t, port, tx, source, addressee, text) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
        for (const PacketRecord &p : std::as_const(pendingPackets_)) {
            q.bindValue(0, p.time.toMSecsSinceEpoch());
            q.bindValue(1, p.port);
            q.bindValue(2, p.transmitted ? 1 : 0);
            q.bindValue(3, text(p.source));
            q.bindValue(4, text(p.addressee));
            q.bindValue(5, text(p.text));
            if (!q.exec()) {
                failedOn(q);
                break;
            }
        }
        if (ok) {
            QSqlQuery heard(db);
            heard.prepare(QStringLiteral("INSERT INTO stations (call, last) VALUES (upper(?), ?) "
                                         "ON CONFLICT(call) DO UPDATE SET last = "
                                         "max(last, excluded.last)"));
            for (const PacketRecord &p : std::as_const(pendingPackets_)) {
                if (p.transmitted)
                    continue;
                heard.bindValue(0, text(p.source));
                heard.bindValue(1, p.time.toMSecsSinceEpoch());
                if (!heard.exec()) {
                    failedOn(heard);
                    break;
                }
            }
        }
        if (ok) {
            QSqlQuery qq(db);
            qq.prepare(QStringLiteral("INSERT INTO queries (t, sender, command, objects, names) "
                                      "VALUES (?, ?, ?, ?, ?)"));
            for (const QueryRecord &r : std::as_const(pendingQueries_)) {
                qq.bindValue(0, r.time.toMSecsSinceEpoch());
                qq.bindValue(1, text(r.sender));
                qq.bindValue(2, text(r.command));
                qq.bindValue(3, int(r.objects.size()));
                qq.bindValue(4, text(r.objects.join(u' ')));
                if (!qq.exec()) {
                    failedOn(qq);
                    break;
                }
            }
        }
    }
    if (ok && db.commit()) {
        pendingPackets_.clear();
        pendingQueries_.clear();
        if (!problem_.isEmpty()) {
            qCInfo(lcHistory) << "History written again";
            problem_.clear();
        }
        return;
    }
    if (ok)
        why = db.lastError().text();
    db.rollback();
    if (busy) {
        fail(QStringLiteral("History not written yet: %1").arg(why), false);
        return;
    }
    // A full disk or a damaged file: these rows are dropped, so memory stays
    // bounded; the next rows try again.
    pendingPackets_.clear();
    pendingQueries_.clear();
    fail(QStringLiteral("History not written: %1").arg(why), false);
}

int History::pruneStep(qint64 before, int limit)
{
    if (!open_)
        return 0;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    int removed = 0;
    for (const QString &table : {QStringLiteral("packets"), QStringLiteral("queries")}) {
        // Oldest rows first, a bounded number at a time: the event loop
        // never waits for a whole hour of rows to go.
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE id IN (SELECT id FROM %1 WHERE t < ? "
                                 "ORDER BY t LIMIT ?)")
                      .arg(table));
        q.bindValue(0, before);
        q.bindValue(1, limit);
        if (!q.exec()) {
            fail(QStringLiteral("History not pruned: %1").arg(sqlError(q)), false);
            return -1;
        }
        removed += q.numRowsAffected();
    }
    return removed;
}

int History::prune(const QDateTime &now)
{
    const qint64 before = now.toMSecsSinceEpoch() - qint64(keepDays_) * dayMs;
    int total = 0;
    for (;;) {
        const int n = pruneStep(before, pruneChunk);
        if (n <= 0)
            break;
        total += n;
    }
    if (open_) {
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        q.prepare(QStringLiteral("DELETE FROM stations WHERE last < ?"));
        q.addBindValue(before);
        q.exec();
    }
    return total;
}

QList<PacketRecord> History::recentPackets(int limit, const QString &callsign)
{
    QList<PacketRecord> out;
    flush();
    if (!open_)
        return out;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    const QString call = callsign.trimmed().toUpper();
    if (call.isEmpty()) {
        q.prepare(QStringLiteral("SELECT t, port, tx, source, addressee, text FROM packets "
                                 "ORDER BY id DESC LIMIT ?"));
        q.bindValue(0, limit);
    } else {
        // Each side by its index, newest first, then the two merged.
        q.prepare(QStringLiteral(
            "SELECT t, port, tx, source, addressee, text FROM packets WHERE id IN ("
            "SELECT id FROM (SELECT id FROM packets WHERE upper(source) = ? ORDER BY id DESC "
            "LIMIT ?) UNION SELECT id FROM (SELECT id FROM packets WHERE upper(addressee) = ? "
            "ORDER BY id DESC LIMIT ?)) ORDER BY id DESC LIMIT ?"));
        q.addBindValue(call);
        q.addBindValue(limit);
        q.addBindValue(call);
        q.addBindValue(limit);
        q.addBindValue(limit);
    }
    if (!q.exec()) {
        fail(QStringLiteral("History not read: %1").arg(sqlError(q)), false);
        return out;
    }
    while (q.next()) {
        PacketRecord r;
        r.time = QDateTime::fromMSecsSinceEpoch(q.value(0).toLongLong(), Qt::UTC);
        r.port = q.value(1).toInt();
        r.transmitted = q.value(2).toInt() != 0;
        r.source = q.value(3).toString();
        r.addressee = q.value(4).toString();
        r.text = q.value(5).toString();
        out.prepend(r);
    }
    return out;
}

QList<QPair<QString, int>> History::queriesPerCommand(const QDateTime &since)
{
    QList<QPair<QString, int>> out;
    flush();
    if (!open_)
        return out;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT command, count(*) FROM queries WHERE t >= ? "
                             "GROUP BY command ORDER BY count(*) DESC, command LIMIT 100"));
    q.bindValue(0, since.toMSecsSinceEpoch());
    if (!q.exec()) {
        fail(QStringLiteral("History not read: %1").arg(sqlError(q)), false);
        return out;
    }
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toInt()});
    return out;
}

QList<int> History::bucketCounts(const QDateTime &now, qint64 bucketMs, int buckets)
{
    QList<int> out(buckets, 0);
    flush();
    if (!open_)
        return out;
    const qint64 end = now.toMSecsSinceEpoch();
    const qint64 start = end - bucketMs * buckets;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // Buckets end at now, which belongs to the last one: a query of this
    // very millisecond counts.
    q.prepare(QStringLiteral("SELECT (t - ?) / ?, count(*) FROM queries WHERE t > ? AND t <= ? "
                             "GROUP BY 1"));
    q.bindValue(0, start + 1);
    q.bindValue(1, bucketMs);
    q.bindValue(2, start);
    q.bindValue(3, end);
    if (!q.exec()) {
        fail(QStringLiteral("History not read: %1").arg(sqlError(q)), false);
        return out;
    }
    while (q.next()) {
        const qint64 b = q.value(0).toLongLong();
        if (b >= 0 && b < buckets)
            out[b] = q.value(1).toInt();
    }
    return out;
}

QList<int> History::queriesPerHour(const QDateTime &now)
{
    return bucketCounts(now, hourMs, 24);
}

QList<int> History::queriesPerDay(const QDateTime &now)
{
    return bucketCounts(now, dayMs, 30);
}

int History::stationsHeard(const QDateTime &since)
{
    flush();
    if (!open_)
        return 0;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT count(*) FROM stations WHERE last >= ?"));
    q.bindValue(0, since.toMSecsSinceEpoch());
    if (!q.exec() || !q.next()) {
        fail(QStringLiteral("History not read: %1").arg(sqlError(q)), false);
        return 0;
    }
    return q.value(0).toInt();
}

qint64 History::packetCount()
{
    flush();
    if (!open_)
        return 0;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(QStringLiteral("SELECT count(*) FROM packets")) || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

} // namespace guidepost
