#pragma once
// The history of the information point in SQLite (guidepost.db): every
// packet heard and sent, every query answered, and the statistics read from
// them. Writes are batched on the station's thread; the upkeep (its own
// thread) checks the file after an unclean end and prunes it by age and size.
// A database that cannot be opened or written is reported and left alone:
// the information point goes on without history.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace guidepost {

Q_DECLARE_LOGGING_CATEGORY(lcHistory)

struct PacketRecord
{
    QDateTime time; // UTC
    int port = 0;
    bool transmitted = false;
    QString source;
    QString addressee; // the message's addressee, empty for other packets
    QString text; // the TNC2 line
};

struct QueryRecord
{
    QDateTime time;
    QString sender;
    QString command;
    QStringList objects; // the info objects sent in answer
};

class History : public QObject
{
    Q_OBJECT
public:
    static constexpr int flushIntervalMs = 500;
    static constexpr int maxBatch = 2000;
    // Rows kept in memory while the database does not take them.
    static constexpr int maxPending = 20'000;
    // How long a write waits for another process's lock before it gives up.
    static constexpr int busyTimeoutMs = 1000;

    // Free space left on the disk for the object and settings files: the
    // history stops writing before it takes it.
    static constexpr qint64 diskReserveBytes = 32 * 1024 * 1024;

    explicit History(QObject *parent = nullptr);
    ~History() override;

    // Rows kept in memory while a file of an earlier layout is upgraded.
    static constexpr int maxPendingWhileUpgrading = 200'000;

    // Opens (or makes) the database and starts its upkeep. On failure the
    // history is off for this run; problem() says why. keepDays bounds the
    // rows' age, maxMegabytes (0: none) the file's size. A file of an
    // earlier layout is upgraded on a thread of its own: open returns at
    // once, the rows wait in memory and the reads give nothing (upgrading())
    // until it is done; a failed upgrade leaves the file as it was and the
    // history off.
    bool open(const QString &path, int keepDays = 30, int maxMegabytes = 0);
    // Opens an existing database for the pages' reads only, on a connection
    // of the calling thread: no tables made, no writes, no pruning.
    bool openForReading(const QString &path);
    // Open, and not being upgraded (by this object or, for a reader, by the
    // writer of the same file in this process).
    bool available() const;
    bool upgrading() const;
    // Open and written without a fault since the last success.
    bool healthy() const { return available() && problem_.isEmpty(); }
    QString path() const { return path_; }
    QString problem() const;
    quint64 errorCount() const { return errors_; }
    QString connectionName() const { return connection_; }
    int keepDays() const { return keepDays_; }

    void addPacket(const PacketRecord &record);
    void addQuery(const QueryRecord &record);
    // Writes what is waiting in one transaction; the timer calls it. The
    // timer runs only while rows wait, so an idle station is not woken.
    void flush();
    bool flushScheduled() const { return flushTimer_.isActive(); }
    static constexpr int pruneChunk = 2000;
    // Deletes rows older than keepDays; returns the rows deleted. While
    // running, the hourly prune does the same in chunks between events.
    int prune(const QDateTime &now = QDateTime::currentDateTimeUtc());
    // Deletes up to limit rows of each table older than before (ms since
    // the epoch); returns the rows deleted, -1 on failure.
    int pruneStep(qint64 before, int limit);
    // Deletes the stations none of whose packets are left.
    static constexpr const char *pruneStationsSql
        = "DELETE FROM stations WHERE lastid < (SELECT coalesce(min(id), 9223372036854775807) "
          "FROM packets)";

    // Reads (what is waiting is written first).
    QList<PacketRecord> recentPackets(int limit, const QString &callsign = QString());
    QList<QPair<QString, int>> queriesPerCommand(const QDateTime &since);
    // Counts per hour for the 24 hours before now (oldest first), and per
    // day for the 30 days before now.
    QList<int> queriesPerHour(const QDateTime &now);
    QList<int> queriesPerDay(const QDateTime &now);
    int stationsHeard(const QDateTime &since);
    qint64 packetCount();

    // Tests: called in the upgrade's thread while its statements run; it
    // may wait, but returns soon once stopping is set.
    static inline std::function<void(const std::atomic<bool> &stopping)> upgradeTestHook;

Q_SIGNALS:
    // The database failed; the history may be off from now on.
    void failed(const QString &why);
    // A file of an earlier layout was upgraded (ok) or left as it was.
    void upgraded(bool ok);

private:
    struct Upgrade;
    void startUpgrade(qint64 maxBytes);
    void upgradeEnded();
    void stopUpgrade();
    bool completeOpen(bool fresh, qint64 maxBytes);
    bool unusable(const QString &why);
    void startUpkeep(bool check, qint64 maxBytes);
    void stopUpkeep();
    bool markClean(bool clean);
    bool fail(const QString &why, bool close);
    QList<int> bucketCounts(const QDateTime &now, qint64 bucketMs, int buckets);

    QString connection_;
    QString path_;
    bool open_ = false;
    QString problem_;
    quint64 errors_ = 0;
    bool reader_ = false;
    std::unique_ptr<Upgrade> upgrade_;
    qint64 droppedWhileUpgrading_ = 0;
    int keepDays_ = 30;
    // Each station's number and last packet as the writer left them: the
    // rows of the stations table it need not read again.
    struct StationHead
    {
        qint64 id = 0;
        qint64 lastId = 0;
    };
    static constexpr int maxStationsKept = 200'000;
    QHash<QByteArray, StationHead> heads_;
    QList<PacketRecord> pendingPackets_;
    QList<QueryRecord> pendingQueries_;
    QTimer flushTimer_;
    std::unique_ptr<QThread> upkeepThread_;
    QObject *upkeep_ = nullptr; // lives in upkeepThread_
};

} // namespace guidepost
