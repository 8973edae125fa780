/*
 * Keeps the history file within its age and size limits over a database connection of its own,
 * beside the writer's. start opens the connection, checks the file if the plan asks for it, and
 * then sets the timers going. round deletes old rows in chunks, then the oldest ones while the
 * file is too large, and hands freed pages back to the disk. Between chunks it sleeps so that the
 * writer gets its turn, and looks at stopping_ so that it can end early. Trouble is reported
 * through the fault signal.
 */
#include "history/historyupkeep.h"

#include "history/history.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>

namespace guidepost {

namespace {

// Connection names are shared by the whole process, and adding one under a used name replaces it,
// so each upkeep takes a number of its own.
QAtomicInt upkeepCounter;
constexpr qint64 dayMs = 24 * 3600'000;

} // namespace

HistoryUpkeep::HistoryUpkeep(HistoryUpkeepPlan plan)
    : plan_(std::move(plan))
    , connection_(QStringLiteral("guidepost-upkeep-%1").arg(upkeepCounter.fetchAndAddRelaxed(1)))
    , hourly_(this)
    , look_(this)
    , checkpoint_(this)
{
    // The timers are children so that they move to the upkeep's thread.
    hourly_.setInterval(3600'000);
    connect(&hourly_, &QTimer::timeout, this, &HistoryUpkeep::round);
    look_.setInterval(lookMs);
    connect(&look_, &QTimer::timeout, this, &HistoryUpkeep::lookForFile);
    checkpoint_.setInterval(checkpointMs);
    connect(&checkpoint_, &QTimer::timeout, this, [this] {
        // Passive: it takes no lock a writer waits for.
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    });
}

HistoryUpkeep::~HistoryUpkeep()
{
    {
        // The inner block ends this handle's life before removeDatabase, which warns of a
        // connection still in use while a handle to it exists.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(connection_))
        QSqlDatabase::removeDatabase(connection_);
}

bool HistoryUpkeep::openConnection()
{
    // Called from start and not from the constructor, because Qt ties a connection to the thread
    // that made it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(plan_.path);
    db.setConnectOptions(
        plan_.path.startsWith(QLatin1String("file:"))
            ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(History::busyTimeoutMs)
            : QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(History::busyTimeoutMs));
    open_ = db.open();
    return open_;
}

bool HistoryUpkeep::exec(const QString &sql, const char *what)
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (q.exec(sql))
        return true;
    Q_EMIT fault(QStringLiteral("History upkeep (%1) failed: %2")
                     .arg(QLatin1String(what), q.lastError().text()),
                 false);
    return false;
}

void HistoryUpkeep::start()
{
    if (!openConnection()) {
        Q_EMIT fault(QStringLiteral("History upkeep cannot open %1").arg(plan_.path), false);
        return;
    }
    if (plan_.check) {
        // The last run did not end cleanly. The check reads the whole file;
        // it holds no lock the writer needs.
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        // quick_check answers a sound file with the single row "ok"; otherwise the first row
        // describes a problem and goes into the fault below.
        const QString result = q.exec(QStringLiteral("PRAGMA quick_check")) && q.next()
                                   ? q.value(0).toString()
                                   : q.lastError().text();
        Q_EMIT checked(result);
        if (result != QLatin1String("ok")) {
            Q_EMIT fault(QStringLiteral("The history %1 is damaged (%2); move it away to start "
                                        "a new one")
                             .arg(plan_.path, result.left(200)),
                         true);
            // Returning before the timers start means no round deletes from a damaged file.
            return;
        }
    }
    look_.start();
    hourly_.start();
    checkpoint_.start();
    // The hourly timer first fires after an hour, so the first round is set separately.
    QTimer::singleShot(firstRoundMs, this, &HistoryUpkeep::round);
}

// Returns the rows deleted, 0 when none is older than before, or -1 after reporting a failure. The
// inner select carries the limit because plain SQLite builds accept no LIMIT on DELETE, and the
// table name is put into the text because it cannot be bound.
int HistoryUpkeep::deleteOldest(const QString &table, qint64 before, int limit)
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE id IN (SELECT id FROM %1 WHERE t < ? ORDER BY "
                             "t LIMIT ?)")
                  .arg(table));
    q.addBindValue(before);
    q.addBindValue(limit);
    if (!q.exec()) {
        Q_EMIT fault(QStringLiteral("History not pruned: %1").arg(q.lastError().text()), false);
        return -1;
    }
    return q.numRowsAffected();
}

// Deleted rows leave free pages in the file, so these are subtracted; otherwise the size loop in
// round would see no progress. For example, 1000 pages with 200 free at 4096 bytes give 3,276,800.
qint64 HistoryUpkeep::usedBytes()
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    qint64 pages = 0, free = 0, size = 0;
    if (q.exec(QStringLiteral("PRAGMA page_count")) && q.next())
        pages = q.value(0).toLongLong();
    if (q.exec(QStringLiteral("PRAGMA freelist_count")) && q.next())
        free = q.value(0).toLongLong();
    if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next())
        size = q.value(0).toLongLong();
    return (pages - free) * size;
}

void HistoryUpkeep::giveSpaceBack()
{
    // A file made with incremental auto-vacuum shrinks by its free pages,
    // a few at a time; an older one keeps them for its next rows.
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    // 2 is SQLite's value for incremental auto-vacuum.
    if (!q.exec(QStringLiteral("PRAGMA auto_vacuum")) || !q.next() || q.value(0).toInt() != 2)
        return;
    // The pragma frees a page at each step of its statement, and Qt steps a
    // statement that returns no columns once: a chunk is that many
    // statements of one page in one transaction, then the writer's turn.
    constexpr qint64 chunkPages = 256;
    for (int i = 0; i < 10'000 && !stopping_; ++i) {
        if (!q.exec(QStringLiteral("PRAGMA freelist_count")) || !q.next())
            break;
        // With 600 free pages the turns take 256, 256 and 88, and the next finds 0 and ends the
        // loop.
        const qint64 pages = std::min(q.value(0).toLongLong(), chunkPages);
        q.finish();
        if (pages <= 0 || !db.transaction())
            break;
        bool ok = true;
        for (qint64 k = 0; k < pages && ok; ++k) {
            ok = q.exec(QStringLiteral("PRAGMA incremental_vacuum(1)"));
            q.finish();
        }
        if (!ok || !db.commit()) {
            db.rollback();
            break;
        }
        QThread::msleep(pauseMs);
    }
    q.finish();
    // In WAL mode the smaller size reaches the main file at a checkpoint; TRUNCATE also cuts the
    // log to zero length.
    exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), "checkpoint");
}

void HistoryUpkeep::round()
{
    if (!open_)
        return;
    // 30 days are 2,592,000,000 ms, too many for a 32-bit int, hence the qint64.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() - qint64(plan_.keepDays) * dayMs;
    int removed = 0;
    bool any = false;
    for (const QString &table : {QStringLiteral("packets"), QStringLiteral("queries")}) {
        // No event reaches this thread until round returns, so stopping_ has to be read between
        // chunks.
        while (!stopping_) {
            const int n = deleteOldest(table, before, chunkRows);
            if (n <= 0)
                break;
            removed += n;
            any = true;
            QThread::msleep(pauseMs);
        }
    }
    // Comes after the packet deletes, since it compares each station's last packet with the
    // smallest id left.
    exec(QString::fromLatin1(History::pruneStationsSql), "stations");
    // Then the size: the oldest packets go, and the queries before them.
    while (plan_.maxBytes > 0 && !stopping_ && usedBytes() > plan_.maxBytes) {
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        // Skipping chunkRows rows gives the time of the first packet to keep; the deletes below
        // take rows strictly older than it.
        if (!q.exec(QStringLiteral("SELECT t FROM packets ORDER BY id LIMIT 1 OFFSET %1")
                        .arg(chunkRows))
            || !q.next()) {
            // Fewer rows than a chunk: all of them.
            if (deleteOldest(QStringLiteral("packets"), std::numeric_limits<qint64>::max(),
                             chunkRows)
                <= 0)
                break;
            // Measures again. If the file is still too large with no packets left, the next delete
            // returns 0 and ends the loop.
            continue;
        }
        const qint64 until = q.value(0).toLongLong();
        q.finish();
        const int n = deleteOldest(QStringLiteral("packets"), until, chunkRows);
        if (n < 0)
            break;
        removed += n;
        deleteOldest(QStringLiteral("queries"), until, chunkRows * 10);
        any = true;
        QThread::msleep(pauseMs);
    }
    if (any)
        giveSpaceBack();
    Q_EMIT pruned(removed, QFileInfo(plan_.path).size());
}

void HistoryUpkeep::lookForFile()
{
    // On Unix a deleted file that is still open can be written without error, so its absence has
    // to be looked for. A "file:" name is a URI and not a plain path, so it is not tested.
    if (plan_.path.startsWith(QLatin1String("file:")) || QFileInfo::exists(plan_.path))
        return;
    // Stopped so that the fault is not sent again at the next look.
    look_.stop();
    hourly_.stop();
    Q_EMIT fault(QStringLiteral("The history %1 was deleted while in use: what it held is lost "
                                "and nothing more is kept until the next start")
                     .arg(plan_.path),
                 true);
}

} // namespace guidepost
