#include "history/history.h"

#include "history/historyreads.h"
#include "history/historyupkeep.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QThread>
#include <QTimeZone>
#include <QUrl>
#include <QVariant>

#include <optional>
#include <sqlite3.h>

namespace guidepost {

Q_LOGGING_CATEGORY(lcHistory, "guidepost.history")

namespace {

QAtomicInt connectionCounter;

constexpr qint64 hourMs = 3600'000;
constexpr qint64 dayMs = 24 * hourMs;

QString sqlError(const QSqlQuery &q)
{
    return q.lastError().text();
}

// The layout of the file, kept in meta as 'schema'. 1: the first (an index
// on the source's text); 2: indexes on the callsigns in upper case and the
// stations heard; 3: each station a number, each packet linked to the
// station's packet before it, so that writing a packet touches only the ends
// of what grows and the station's row.
constexpr int currentSchema = 3;

// A station's number is never given to another: the writer keeps the
// numbers of the stations it has seen.
const char *const stationsTable
    = "CREATE TABLE IF NOT EXISTS stations (id INTEGER PRIMARY KEY AUTOINCREMENT, call TEXT NOT "
      "NULL UNIQUE, last INTEGER NOT NULL, lastid INTEGER NOT NULL)";

// What every file of the current layout has, made where missing.
const char *const currentLayout[] = {
    "CREATE INDEX IF NOT EXISTS packets_t ON packets(t)",
    // Messages only: most packets have no addressee and go into neither.
    "CREATE INDEX IF NOT EXISTS packets_addressee ON packets(upper(addressee)) WHERE addressee <> "
    "''",
    "CREATE INDEX IF NOT EXISTS packets_messages ON packets(station) WHERE addressee <> ''",
    "CREATE TABLE IF NOT EXISTS queries (id INTEGER PRIMARY KEY, t INTEGER NOT NULL, sender TEXT "
    "NOT NULL, command TEXT NOT NULL, objects INTEGER NOT NULL, names TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS queries_t ON queries(t)",
    stationsTable,
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "INSERT OR REPLACE INTO meta (key, value) VALUES ('schema', '3')",
};

// The layout of an existing file; -1 when it cannot be read.
int schemaVersion(const QSqlDatabase &db, QString *why)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                               "name = 'meta'"))
        || !q.next()) {
        *why = sqlError(q);
        return -1;
    }
    if (q.value(0).toInt() == 0)
        return 1;
    if (!q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'"))) {
        *why = sqlError(q);
        return -1;
    }
    return q.next() ? std::max(1, q.value(0).toString().toInt()) : 1;
}

// Runs steps in one transaction: all of them or none. A step is not begun
// once stopping is set.
bool runInTransaction(QSqlDatabase &db, const QList<const char *> &steps, QString *why,
                      const std::atomic<bool> *stopping = nullptr)
{
    if (!db.transaction()) {
        *why = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    for (const char *s : steps) {
        if (stopping && *stopping) {
            *why = QStringLiteral("stopped");
            q.finish();
            db.rollback();
            return false;
        }
        if (!q.exec(QString::fromLatin1(s))) {
            *why = QStringLiteral("%1 (%2)").arg(sqlError(q), QString::fromLatin1(s).left(60));
            q.finish();
            db.rollback();
            return false;
        }
    }
    q.finish();
    if (!db.commit()) {
        *why = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

bool createSchema(QSqlDatabase &db, QString *why)
{
    QList<const char *> steps{
        "CREATE TABLE packets (id INTEGER PRIMARY KEY, t INTEGER NOT NULL, port INTEGER NOT NULL, "
        "tx INTEGER NOT NULL, source TEXT NOT NULL, addressee TEXT NOT NULL, text TEXT NOT NULL, "
        "station INTEGER NOT NULL DEFAULT 0, prev INTEGER NOT NULL DEFAULT 0)"};
    for (const char *s : currentLayout)
        steps << s;
    return runInTransaction(db, steps, why);
}

// A file of layout 1 or 2, upgraded in place: every packet gets its
// station's number and the link to the one before; the stations heard that
// layout 2 kept stay, with the time they were last heard.
bool upgradeSchema(QSqlDatabase &db, QString *why, const std::atomic<bool> *stopping)
{
    QList<const char *> steps{
        "DROP INDEX IF EXISTS packets_source",
        "DROP INDEX IF EXISTS packets_source_up",
        "DROP INDEX IF EXISTS packets_addressee_up",
        "DROP INDEX IF EXISTS stations_last",
        "CREATE TABLE IF NOT EXISTS stations (call TEXT PRIMARY KEY, last INTEGER NOT NULL) "
        "WITHOUT ROWID",
        "ALTER TABLE stations RENAME TO stations_before",
        stationsTable,
        "ALTER TABLE packets ADD COLUMN station INTEGER NOT NULL DEFAULT 0",
        "ALTER TABLE packets ADD COLUMN prev INTEGER NOT NULL DEFAULT 0",
        "INSERT INTO stations (call, last, lastid) SELECT upper(source), max(CASE WHEN tx = 0 "
        "THEN t ELSE 0 END), max(id) FROM packets GROUP BY upper(source)",
        "INSERT INTO stations (call, last, lastid) SELECT call, last, 0 FROM stations_before "
        "WHERE true ON CONFLICT(call) DO UPDATE SET last = max(last, excluded.last)",
        "DROP TABLE stations_before",
        "UPDATE packets SET station = x.sid, prev = x.before FROM (SELECT p.id AS pid, s.id AS "
        "sid, lag(p.id, 1, 0) OVER (PARTITION BY s.id ORDER BY p.id) AS before FROM packets p "
        "JOIN stations s ON s.call = upper(p.source)) AS x WHERE packets.id = x.pid",
    };
    for (const char *s : currentLayout)
        steps << s;
    return runInTransaction(db, steps, why, stopping);
}

// The connection's own SQLite handle: the writer binds its text as UTF-8
// (Qt binds a QString as UTF-16, which SQLite converts for a UTF-8 file).
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// A prepared statement of the writer, finalized at the end of its scope.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK)
            s_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return s_ != nullptr; }
    void bind(int i, qint64 v) { sqlite3_bind_int64(s_, i, v); }
    // The bytes stay alive until the step.
    void bind(int i, const QByteArray &utf8)
    {
        sqlite3_bind_text(s_, i, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    }
    // SQLITE_ROW or SQLITE_DONE, or the error's code.
    int step()
    {
        const int rc = sqlite3_step(s_);
        if (rc != SQLITE_ROW)
            sqlite3_reset(s_);
        return rc;
    }
    qint64 column(int i) const { return sqlite3_column_int64(s_, i); }
    void reset() { sqlite3_reset(s_); }

private:
    sqlite3_stmt *s_ = nullptr;
};

// SQLite's upper(): ASCII letters only, as the stations' calls are kept.
QByteArray upperAscii(QByteArray s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// The files a writer of this process upgrades, with the time each began,
// or found not usable, with why: a reader of the same file waits for the
// upgrade and reads no file the writer could not use.
struct UpgradeState
{
    QDateTime began;
    QString failed;
};
QMutex upgradingLock;
QHash<QString, UpgradeState> upgradingFiles;

std::optional<UpgradeState> upgradeOf(const QString &path)
{
    const QMutexLocker locker(&upgradingLock);
    const auto it = upgradingFiles.constFind(path);
    if (it == upgradingFiles.cend())
        return std::nullopt;
    return *it;
}

void setUpgradeOf(const QString &path, const std::optional<UpgradeState> &state)
{
    const QMutexLocker locker(&upgradingLock);
    if (state)
        upgradingFiles.insert(path, *state);
    else
        upgradingFiles.remove(path);
}

} // namespace

// An upgrade on a thread and a connection of its own.
struct History::Upgrade
{
    std::atomic<bool> stopping{false};
    bool ok = false;
    QString why;
    QElapsedTimer took;
    qint64 maxBytes = 0;
    std::unique_ptr<QThread> thread;
};

History::History(QObject *parent)
    : QObject(parent)
    , connection_(
          QStringLiteral("guidepost-history-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
    flushTimer_.setInterval(flushIntervalMs);
    connect(&flushTimer_, &QTimer::timeout, this, &History::flush);
}

History::~History()
{
    stopUpgrade();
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

bool History::available() const
{
    return open_ && !upgrade_ && !(reader_ && upgradeOf(path_));
}

bool History::upgrading() const
{
    if (upgrade_)
        return true;
    const auto state = reader_ ? upgradeOf(path_) : std::nullopt;
    return state && state->failed.isEmpty();
}

QString History::problem() const
{
    const auto state = upgrade_ || reader_ ? upgradeOf(path_) : std::nullopt;
    if (!open_ || !state)
        return problem_;
    if (!state->failed.isEmpty())
        return state->failed;
    return QStringLiteral("The history is being upgraded to its new layout (since %1 UTC); the "
                          "console shows it once that is done")
        .arg(state->began.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

bool History::openForReading(const QString &path)
{
    path_ = path;
    reader_ = true;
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
    setUpgradeOf(path_, std::nullopt);
    keepDays_ = std::max(1, keepDays);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return fail(QStringLiteral("No history: the SQLite driver of Qt is not installed"), true);
    QSqlDatabase db = addConnection(connection_, path);
    if (!db.open())
        return fail(
            QStringLiteral("No history: cannot open %1: %2").arg(path, db.lastError().text()),
            true);
    QSqlQuery q(db);
    // Nothing here reads the whole file: start-up does not grow with it
    // (but for the one upgrade of a file of an earlier layout).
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
          // The stations table and the ends of the indexes that grow stay in
          // memory: what each packet touches.
          << QStringLiteral("PRAGMA cache_size=-8192");
    for (const QString &statement : std::as_const(steps))
        if (!q.exec(statement))
            return unusable(sqlError(q));
    QString why;
    const int version = fresh ? 0 : schemaVersion(db, &why);
    if (version < 0)
        return unusable(why);
    if (version > currentSchema)
        return unusable(
            QStringLiteral("made by a later version of this program (layout %1)").arg(version));
    q.finish();
    const qint64 maxBytes = qint64(std::max(0, maxMegabytes)) * 1024 * 1024;
    if (fresh && !createSchema(db, &why))
        return unusable(why);
    if (!fresh && version < currentSchema) {
        startUpgrade(maxBytes);
        return true;
    }
    return completeOpen(fresh, maxBytes);
}

bool History::unusable(const QString &why)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isValid())
            db.close();
    }
    fail(QStringLiteral("No history: %1 is not usable: %2").arg(path_, why), true);
    setUpgradeOf(path_, UpgradeState{{}, problem_});
    return false;
}

bool History::completeOpen(bool fresh, qint64 maxBytes)
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    auto meta = [&q](const char *key) {
        q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
        q.addBindValue(QString::fromLatin1(key));
        return q.exec() && q.next() ? q.value(0).toString() : QString();
    };
    const QString clean = meta("clean");
    q.finish();
    // The file is checked only when the last run did not close it.
    const bool check = !fresh && clean != QLatin1String("1");
    if (!markClean(false))
        return unusable(QSqlDatabase::database(connection_, false).lastError().text());
    open_ = true;
    problem_.clear();
    startUpkeep(check, maxBytes);
    return true;
}

void History::startUpgrade(qint64 maxBytes)
{
    const qint64 bytes = path_.startsWith(QLatin1String("file:"))
                             ? QFileInfo(QUrl(path_).toLocalFile()).size()
                             : QFileInfo(path_).size();
    qCInfo(lcHistory).noquote()
        << QStringLiteral("Upgrading the history %1 (%2 MB) to its new layout on a thread of its "
                          "own; the console shows the history once that is done")
               .arg(path_)
               .arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
    upgrade_ = std::make_unique<Upgrade>();
    upgrade_->maxBytes = maxBytes;
    upgrade_->took.start();
    setUpgradeOf(path_, UpgradeState{QDateTime::currentDateTimeUtc(), {}});
    open_ = true;
    droppedWhileUpgrading_ = 0;
    Upgrade *job = upgrade_.get();
    const QString name = connection_ + QStringLiteral("-upgrade");
    const QString path = path_;
    upgrade_->thread.reset(QThread::create([job, name, path] {
        {
            QSqlDatabase db = addConnection(name, path);
            if (!db.open()) {
                job->why = db.lastError().text();
            } else {
                // SQLite asks every few thousand steps of a statement: a stop
                // ends the statement, and SQLite rolls the transaction back.
                sqlite3 *handle = handleOf(db);
                if (handle)
                    sqlite3_progress_handler(
                        handle, 10'000,
                        [](void *p) {
                            auto *j = static_cast<Upgrade *>(p);
                            if (History::upgradeTestHook)
                                History::upgradeTestHook(j->stopping);
                            return j->stopping ? 1 : 0;
                        },
                        job);
                QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size=-8192"));
                job->ok = upgradeSchema(db, &job->why, &job->stopping);
                if (handle)
                    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }));
    upgrade_->thread->setObjectName(QStringLiteral("history-upgrade"));
    connect(upgrade_->thread.get(), &QThread::finished, this, &History::upgradeEnded,
            Qt::QueuedConnection);
    upgrade_->thread->start(QThread::LowPriority);
}

void History::upgradeEnded()
{
    if (!upgrade_)
        return;
    const std::unique_ptr<Upgrade> job = std::move(upgrade_);
    job->thread->wait();
    if (!job->ok) {
        unusable(job->why);
        Q_EMIT upgraded(false);
        return;
    }
    setUpgradeOf(path_, std::nullopt);
    qCInfo(lcHistory).noquote() << QStringLiteral(
                                       "The history is upgraded to its new layout (took %1 s)")
                                       .arg(double(job->took.elapsed()) / 1000, 0, 'f', 1);
    if (!completeOpen(false, job->maxBytes)) {
        Q_EMIT upgraded(false);
        return;
    }
    if (droppedWhileUpgrading_ > 0)
        qCWarning(lcHistory).noquote()
            << QStringLiteral("%1 packets heard during the upgrade were not kept (the oldest)")
                   .arg(droppedWhileUpgrading_);
    // What came meanwhile, in the order it came.
    flush();
    Q_EMIT upgraded(true);
}

void History::stopUpgrade()
{
    if (!upgrade_)
        return;
    upgrade_->stopping = true;
    upgrade_->thread->wait();
    if (upgrade_->ok) {
        // Done before the stop: what waited is written.
        upgradeEnded();
        return;
    }
    setUpgradeOf(path_, std::nullopt);
    qCInfo(lcHistory).noquote()
        << QStringLiteral("The upgrade of the history was stopped and undone, packets that "
                          "waited for it lost: %1; it begins again at the next start")
               .arg(pendingPackets_.size());
    upgrade_.reset();
    open_ = false;
    pendingPackets_.clear();
    pendingQueries_.clear();
}

bool History::markClean(bool clean)
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES ('clean', ?)"));
    q.addBindValue(clean ? QStringLiteral("1") : QStringLiteral("0"));
    return q.exec();
}

void History::startUpkeep(bool check, qint64 maxBytes)
{
    // Tests and tools open files through URIs of their own and drive an
    // upkeep themselves.
    if (path_.startsWith(QLatin1String("file:")))
        return;
    auto *upkeep = new HistoryUpkeep({path_, keepDays_, maxBytes, check});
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
    if (pendingPackets_.size() >= (upgrade_ ? maxPendingWhileUpgrading : maxPending)) {
        pendingPackets_.removeFirst();
        if (upgrade_ && droppedWhileUpgrading_++ == 0)
            qCWarning(lcHistory) << "More packets came during the upgrade of the history than "
                                    "are kept for it: the oldest of them are dropped";
    }
    pendingPackets_.append(record);
    if (upgrade_)
        return;
    if (pendingPackets_.size() >= maxBatch)
        flush();
    else if (!flushTimer_.isActive())
        flushTimer_.start();
}

void History::addQuery(const QueryRecord &record)
{
    if (!open_)
        return;
    if (pendingQueries_.size() >= (upgrade_ ? maxPendingWhileUpgrading : maxPending))
        pendingQueries_.removeFirst();
    pendingQueries_.append(record);
    if (!upgrade_ && !flushTimer_.isActive())
        flushTimer_.start();
}

void History::flush()
{
    // Rows that could not be written yet keep the timer running.
    const auto idle = qScopeGuard([this] {
        if (pendingPackets_.isEmpty() && pendingQueries_.isEmpty())
            flushTimer_.stop();
    });
    if (upgrade_) {
        // Written once the upgrade is done.
        flushTimer_.stop();
        return;
    }
    if (!open_ || (pendingPackets_.isEmpty() && pendingQueries_.isEmpty()))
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
    sqlite3 *handle = handleOf(db);
    if (!handle) {
        fail(QStringLiteral("History not written: not an SQLite connection"), true);
        return;
    }
    if (!db.transaction()) {
        // Locked by another process: the rows wait for the next round.
        fail(QStringLiteral("History not written: %1").arg(db.lastError().text()), false);
        return;
    }
    bool ok = true;
    QString why;
    bool busy = false;
    auto failedOn = [&](int rc) {
        ok = false;
        why = QString::fromUtf8(sqlite3_errmsg(handle));
        // SQLITE_BUSY, SQLITE_LOCKED: another process holds the file for now.
        busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
    };
    {
        Statement find(handle, "SELECT id, lastid FROM stations WHERE call = ?1");
        Statement addStation(handle, "INSERT INTO stations (call, last, lastid) VALUES (?1, 0, 0)");
        Statement insert(handle, "INSERT INTO packets (t, port, tx, source, addressee, text, "
                                 "station, prev) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        Statement update(handle,
                         "UPDATE stations SET last = max(last, ?2), lastid = ?3 WHERE id = ?1");
        Statement restoreStation(handle, "INSERT INTO stations (id, call, last, lastid) VALUES "
                                         "(?1, ?2, ?3, ?4)");
        Statement addQuery(handle, "INSERT INTO queries (t, sender, command, objects, names) "
                                   "VALUES (?1, ?2, ?3, ?4, ?5)");
        for (const Statement *s :
             {&find, &addStation, &insert, &update, &restoreStation, &addQuery})
            if (ok && !s->ok())
                failedOn(sqlite3_errcode(handle));
        // The stations of this batch with the time each was last heard in
        // it: their rows are written once at its end.
        QHash<QByteArray, qint64> touched;
        for (qsizetype i = 0; ok && i < pendingPackets_.size(); ++i) {
            const PacketRecord &p = pendingPackets_.at(i);
            const QByteArray source = p.source.toUtf8();
            const QByteArray call = upperAscii(source);
            auto it = heads_.find(call);
            if (it == heads_.end()) {
                StationHead head{0, 0};
                find.bind(1, call);
                int rc = find.step();
                if (rc == SQLITE_ROW) {
                    head.id = find.column(0);
                    head.lastId = find.column(1);
                    find.reset();
                } else if (rc == SQLITE_DONE) {
                    addStation.bind(1, call);
                    if ((rc = addStation.step()) != SQLITE_DONE) {
                        failedOn(rc);
                        break;
                    }
                    head.id = sqlite3_last_insert_rowid(handle);
                } else {
                    failedOn(rc);
                    break;
                }
                if (heads_.size() >= maxStationsKept)
                    heads_.clear();
                it = heads_.insert(call, head);
            }
            const qint64 t = p.time.toMSecsSinceEpoch();
            const QByteArray addressee = p.addressee.toUtf8();
            const QByteArray line = p.text.toUtf8();
            insert.bind(1, t);
            insert.bind(2, p.port);
            insert.bind(3, p.transmitted ? 1 : 0);
            insert.bind(4, source);
            insert.bind(5, addressee);
            insert.bind(6, line);
            insert.bind(7, it->id);
            insert.bind(8, it->lastId);
            if (const int rc = insert.step(); rc != SQLITE_DONE) {
                failedOn(rc);
                break;
            }
            it->lastId = sqlite3_last_insert_rowid(handle);
            qint64 &heard = touched[call];
            if (!p.transmitted)
                heard = std::max(heard, t);
        }
        for (auto it = touched.cbegin(); ok && it != touched.cend(); ++it) {
            const StationHead head = heads_.value(it.key());
            update.bind(1, head.id);
            update.bind(2, it.value());
            update.bind(3, head.lastId);
            if (const int rc = update.step(); rc != SQLITE_DONE) {
                failedOn(rc);
            } else if (sqlite3_changes(handle) == 0) {
                // The upkeep removed the station while none of its packets
                // were left: its row again, under its own number.
                restoreStation.bind(1, head.id);
                restoreStation.bind(2, it.key());
                restoreStation.bind(3, it.value());
                restoreStation.bind(4, head.lastId);
                if (const int rc2 = restoreStation.step(); rc2 != SQLITE_DONE)
                    failedOn(rc2);
            }
        }
        for (qsizetype i = 0; ok && i < pendingQueries_.size(); ++i) {
            const QueryRecord &r = pendingQueries_.at(i);
            const QByteArray sender = r.sender.toUtf8();
            const QByteArray command = r.command.toUtf8();
            const QByteArray names = r.objects.join(u' ').toUtf8();
            addQuery.bind(1, r.time.toMSecsSinceEpoch());
            addQuery.bind(2, sender);
            addQuery.bind(3, command);
            addQuery.bind(4, r.objects.size());
            addQuery.bind(5, names);
            if (const int rc = addQuery.step(); rc != SQLITE_DONE)
                failedOn(rc);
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
    // What the stations' rows hold again.
    heads_.clear();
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
    if (!available())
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
    if (available()) {
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        q.exec(QString::fromLatin1(History::pruneStationsSql));
    }
    return total;
}

QList<PacketRecord> History::recentPackets(int limit, const QString &callsign)
{
    QList<PacketRecord> out;
    for (const PacketRow &row : packetsBefore(*this, 0, limit, callsign))
        out.prepend(row.record);
    return out;
}

QList<QPair<QString, int>> History::queriesPerCommand(const QDateTime &since)
{
    QList<QPair<QString, int>> out;
    flush();
    if (!available())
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
    if (!available())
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
    if (!available())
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
    if (!available())
        return 0;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(QStringLiteral("SELECT count(*) FROM packets")) || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

} // namespace guidepost
