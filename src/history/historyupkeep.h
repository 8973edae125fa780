#pragma once
// The history's upkeep, on a thread and a database connection of its own so
// that the station's thread never waits for it: the integrity check after
// an unclean end, pruning by age and by size in small chunks (the space given
// back), checkpoints, and a look every few seconds whether the file is still
// there.

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>

namespace guidepost {

struct HistoryUpkeepPlan
{
    QString path;
    int keepDays = 30;
    qint64 maxBytes = 0; // 0: no bound but the age
    bool check = false; // the last run did not end cleanly
};

class HistoryUpkeep : public QObject
{
    Q_OBJECT
public:
    static constexpr int chunkRows = 1000;
    static constexpr int pauseMs = 20; // between chunks: the writer's turn
    static constexpr int lookMs = 5000;
    // The writer leaves checkpoints to the upkeep: one of a large file
    // writes pages back and syncs them, too long for the station's thread.
    static constexpr int checkpointMs = 1000;

    explicit HistoryUpkeep(HistoryUpkeepPlan plan);
    ~HistoryUpkeep() override;

    // The first round waits this long after the start (the station first).
    static constexpr int firstRoundMs = 60'000;

    // Starts in the upkeep's thread: the check and the indexes now, the
    // rounds later.
    void start();
    // One round: prunes by age, then by size, and gives the space back.
    void round();
    // Whether the file is still there (the timer asks every lookMs).
    void lookForFile();
    // Asks a running round to end after its chunk.
    void stop() { stopping_ = true; }

Q_SIGNALS:
    // A fault of the file (closing: the history is off from now on).
    void fault(const QString &why, bool closing);
    void checked(const QString &result);
    // A round of pruning ended: rows deleted, the bytes of the file.
    void pruned(int rows, qint64 bytes);

private:
    bool openConnection();
    bool exec(const QString &sql, const char *what);
    int deleteOldest(const QString &table, qint64 before, int limit);
    qint64 usedBytes();
    void giveSpaceBack();

    HistoryUpkeepPlan plan_;
    std::atomic<bool> stopping_{false};
    QString connection_;
    bool open_ = false;
    QTimer hourly_;
    QTimer look_;
    QTimer checkpoint_;
};

} // namespace guidepost
