// The history database: what goes in comes out, statistics, pruning, and
// the failures that must leave the information point running.

#include "history/history.h"
#include "history/historyupkeep.h"
#include "support/testdirs.h"
#include "support/waitfor.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

PacketRecord packet(const QDateTime &t, const char *source, const char *addressee = "",
                    bool tx = false)
{
    PacketRecord r;
    r.time = t;
    r.port = 1;
    r.transmitted = tx;
    r.source = QString::fromLatin1(source);
    r.addressee = QString::fromLatin1(addressee);
    r.text = r.source + QStringLiteral(">APRS::TEST");
    return r;
}

QueryRecord query(const QDateTime &t, const char *command)
{
    return {t, QStringLiteral("G4ABC"), QString::fromLatin1(command), {QStringLiteral("SHOP")}};
}

const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

} // namespace

TEST(History, PacketsAndQueriesComeBackWithStatistics)
{
    TestDirs dirs;
    History h;
    ASSERT_TRUE(h.open(dirs.appDir() + QStringLiteral("/guidepost.db")))
        << h.problem().toStdString();
    h.addPacket(packet(now.addSecs(-10), "G4ABC", "NOCALL"));
    h.addPacket(packet(now.addSecs(-9), "NOCALL", "G4ABC", true));
    h.addPacket(packet(now.addSecs(-8), "M0XYZ"));
    h.addPacket(packet(now.addSecs(-7), "g4abc"));
    h.addQuery(query(now.addSecs(-10), "?SHOP"));
    h.addQuery(query(now.addSecs(-3 * 3600 - 5), "?INFO"));
    h.addQuery(query(now.addDays(-3), "?INFO"));
    h.addQuery(query(now.addDays(-40), "?OLD"));
    h.addQuery(query(now, "?NOW")); // this very millisecond: the last hour
    h.addQuery(query(now.addDays(-1), "?EDGE")); // exactly a day ago: not in the 24 hours

    const QList<PacketRecord> all = h.recentPackets(10);
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all.first().source, QStringLiteral("G4ABC"));
    EXPECT_EQ(all.first().time, now.addSecs(-10));
    EXPECT_TRUE(all.at(1).transmitted);
    EXPECT_EQ(h.recentPackets(2).first().source, QStringLiteral("M0XYZ"));
    // The filter matches sender or addressee, any letter case.
    EXPECT_EQ(h.recentPackets(10, QStringLiteral("g4abc")).size(), 3);
    // Bound parameters: a quote is just a character.
    EXPECT_TRUE(h.recentPackets(10, QStringLiteral("X' OR '1'='1")).isEmpty());

    const QList<int> hours = h.queriesPerHour(now);
    ASSERT_EQ(hours.size(), 24);
    EXPECT_EQ(hours.at(23), 2);
    EXPECT_EQ(hours.at(0), 0);
    EXPECT_EQ(hours.at(20), 1);
    const QList<int> days = h.queriesPerDay(now);
    ASSERT_EQ(days.size(), 30);
    EXPECT_EQ(days.at(29), 3);
    EXPECT_EQ(days.at(28), 1); // exactly a day ago ends the day before
    EXPECT_EQ(days.at(26), 1); // 3 days ago to the millisecond: the end of that day
    const auto perCommand = h.queriesPerCommand(now.addDays(-30));
    ASSERT_EQ(perCommand.size(), 4);
    EXPECT_EQ(perCommand.first(), (QPair<QString, int>{QStringLiteral("?INFO"), 2}));
    EXPECT_EQ(h.stationsHeard(now.addDays(-1)), 2); // G4ABC (any case) and M0XYZ, not our own

    EXPECT_EQ(h.prune(now), 1); // the 40-day-old query
    EXPECT_EQ(h.queriesPerCommand(now.addDays(-365)).size(), 4);
    EXPECT_EQ(h.errorCount(), 0u);
}

// An idle station is not woken by the history: its timer runs only while
// rows wait, and again for rows a busy database could not take yet.
TEST(History, FlushTimerRunsOnlyWhileRowsWait)
{
    TestDirs dirs;
    History h;
    ASSERT_TRUE(h.open(dirs.appDir() + QStringLiteral("/guidepost.db")))
        << h.problem().toStdString();
    EXPECT_FALSE(h.flushScheduled());
    h.addPacket(packet(now, "G4ABC"));
    EXPECT_TRUE(h.flushScheduled());
    h.flush();
    EXPECT_FALSE(h.flushScheduled());
    h.addQuery(query(now, "?SHOP"));
    EXPECT_TRUE(h.flushScheduled());

    // Another connection holds the write lock: the rows wait, the timer runs.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                   QStringLiteral("lock-holder"));
    other.setDatabaseName(dirs.appDir() + QStringLiteral("/guidepost.db"));
    ASSERT_TRUE(other.open());
    QSqlQuery lock(other);
    ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
    h.flush();
    EXPECT_TRUE(h.flushScheduled());
    ASSERT_TRUE(lock.exec(QStringLiteral("COMMIT")));
    h.flush();
    EXPECT_FALSE(h.flushScheduled());
    EXPECT_EQ(h.queriesPerCommand(now.addSecs(-60)).size(), 1);
    lock = QSqlQuery();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("lock-holder"));
}

TEST(History, KeepsItsRowsAcrossARestartInWalMode)
{
    TestDirs dirs;
    const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
    {
        History h;
        ASSERT_TRUE(h.open(path));
        h.addPacket(packet(QDateTime::currentDateTimeUtc(), "G4ABC"));
    }
    History again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.packetCount(), 1);
    QSqlQuery q(QSqlDatabase::database(again.connectionName()));
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
}

TEST(History, DamagedFileIsReportedAndLeftAlone)
{
    TestDirs dirs;
    const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
    const QByteArray junk(8192, 'x');
    TestDirs::write(path, "SQLite format 3" + junk);
    History h;
    EXPECT_FALSE(h.open(path));
    EXPECT_FALSE(h.available());
    EXPECT_FALSE(h.problem().isEmpty());
    EXPECT_GE(h.errorCount(), 1u);
    // Nothing is kept, nothing fails, and the file is not replaced.
    h.addPacket(packet(now, "G4ABC"));
    h.flush();
    EXPECT_TRUE(h.recentPackets(10).isEmpty());
    EXPECT_EQ(TestDirs::read(path), "SQLite format 3" + junk);
}

TEST(History, ReadOnlyDatabaseCountsErrorsAndGoesOn)
{
    TestDirs dirs;
    const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
    {
        History h;
        ASSERT_TRUE(h.open(path));
    }
    // SQLite's read-only mode stands for a file the process may not write
    // (chmod does not stop a test run as root).
    History h;
    const bool opened = h.open(QStringLiteral("file:%1?mode=ro").arg(path));
    h.addPacket(packet(now, "G4ABC"));
    h.flush();
    EXPECT_GE(h.errorCount(), 1u);
    EXPECT_FALSE(h.problem().isEmpty());
    if (opened) {
        EXPECT_EQ(h.packetCount(), 0);
    }
    if (::geteuid() != 0) {
        QFile::setPermissions(path, QFile::ReadOwner);
        History plain;
        plain.open(path);
        plain.addPacket(packet(now, "G4ABC"));
        plain.flush();
        EXPECT_GE(plain.errorCount(), 1u);
    }
}

TEST(History, FullDatabaseDropsTheBatchAndRecovers)
{
    TestDirs dirs;
    History h;
    ASSERT_TRUE(h.open(dirs.appDir() + QStringLiteral("/guidepost.db")));
    QSqlQuery q(QSqlDatabase::database(h.connectionName()));
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
    const int pages = q.value(0).toInt();
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(pages + 2)));
    PacketRecord big = packet(now, "G4ABC");
    big.text = QString(3000, u'x');
    for (int i = 0; i < 200; ++i)
        h.addPacket(big);
    h.flush();
    EXPECT_EQ(h.errorCount(), 1u);
    EXPECT_TRUE(h.problem().contains(QLatin1String("full"))) << h.problem().toStdString();
    EXPECT_TRUE(h.available());
    // Room again: the next rows go in.
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count=1000000")));
    h.addPacket(packet(now, "M0XYZ"));
    h.flush();
    EXPECT_EQ(h.packetCount(), 1);
    EXPECT_TRUE(h.problem().isEmpty());
}

TEST(History, LockedDatabaseKeepsTheRowsForTheNextRound)
{
    TestDirs dirs;
    const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
    History h;
    ASSERT_TRUE(h.open(path));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                       QStringLiteral("locker"));
        other.setDatabaseName(path);
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        h.addPacket(packet(now, "G4ABC"));
        h.flush();
        EXPECT_GE(h.errorCount(), 1u);
        ASSERT_TRUE(lock.exec(QStringLiteral("COMMIT")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    h.flush();
    EXPECT_EQ(h.packetCount(), 1);
}

TEST(History, UncreatableFileIsReported)
{
    TestDirs dirs;
    TestDirs::write(dirs.appDir() + QStringLiteral("/plainfile"), "x");
    History h;
    EXPECT_FALSE(h.open(dirs.appDir() + QStringLiteral("/plainfile/guidepost.db")));
    EXPECT_TRUE(h.problem().startsWith(QLatin1String("No history")));
}

namespace {

// An upkeep of path in this thread, as the history's own thread runs it.
struct Upkeep
{
    Upkeep(const QString &path, qint64 maxBytes, bool check, bool migrate)
        : flag(std::make_shared<std::atomic<bool>>(false))
        , upkeep({path, 30, maxBytes, check, migrate}, flag)
    {
        QObject::connect(&upkeep, &HistoryUpkeep::fault,
                         [this](const QString &why, bool) { faults << why; });
        QObject::connect(&upkeep, &HistoryUpkeep::checked,
                         [this](const QString &result) { checked << result; });
    }
    std::shared_ptr<std::atomic<bool>> flag;
    HistoryUpkeep upkeep;
    QStringList faults, checked;
};

} // namespace

TEST(History, OnlyAnUncleanEndIsCheckedAndAnOlderFileGetsItsIndexes)
{
    TestDirs dirs;
    const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
    {
        // A file of the earlier layout: no callsign indexes, no stations.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("old"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char *s :
             {"CREATE TABLE packets (id INTEGER PRIMARY KEY, t INTEGER NOT NULL, port INTEGER NOT "
              "NULL, tx INTEGER NOT NULL, source TEXT NOT NULL, addressee TEXT NOT NULL, text "
              "TEXT NOT NULL)",
              "CREATE INDEX packets_source ON packets(source)",
              "INSERT INTO packets (t, port, tx, source, addressee, text) VALUES (1800000000000, "
              "1, 0, 'g4abc', '', 'x'), (1800000000001, 1, 0, 'M0XYZ', 'G4ABC', 'y')"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(s))) << s;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    {
        History h;
        ASSERT_TRUE(h.open(QStringLiteral("file:%1").arg(path)));
        // Never closed cleanly before: the upkeep checks it, and builds what
        // the older layout lacks.
        Upkeep u(path, 0, true, true);
        u.upkeep.start();
        EXPECT_EQ(u.checked, QStringList{QStringLiteral("ok")});
        EXPECT_TRUE(u.faults.isEmpty()) << u.faults.join(u'\n').toStdString();
        QSqlQuery q(QSqlDatabase::database(h.connectionName()));
        QStringList indexes;
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")));
        while (q.next())
            indexes << q.value(0).toString();
        EXPECT_TRUE(indexes.contains(QStringLiteral("packets_addressee_up")))
            << indexes.join(u' ').toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM packets WHERE "
                                          "upper(addressee) = 'G4ABC'")));
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.value(3).toString().contains(QLatin1String("packets_addressee_up")))
            << q.value(3).toString().toStdString();
        EXPECT_EQ(h.recentPackets(10, QStringLiteral("G4ABC")).size(), 2);
        EXPECT_EQ(h.stationsHeard(QDateTime::fromMSecsSinceEpoch(1'800'000'000'000)), 2);
    }
    // Closed cleanly now: the next start leaves the file unread.
    History again;
    ASSERT_TRUE(again.open(QStringLiteral("file:%1").arg(path)));
    QSqlQuery q(QSqlDatabase::database(again.connectionName()));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'clean'")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("0")) << "marked open while in use";
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2"));
}

TEST(History, TheSizeBoundPrunesTheOldestAndGivesTheSpaceBack)
{
    TestDirs dirs;
    const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
    History h;
    ASSERT_TRUE(h.open(QStringLiteral("file:%1").arg(path)));
    const QDateTime recent = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (int i = 0; i < 8000; ++i) {
        PacketRecord r = packet(recent.addMSecs(i), "G4ABC");
        r.text = QString(200, u'x') + QString::number(i);
        h.addPacket(r);
    }
    h.flush();
    QSqlQuery q(QSqlDatabase::database(h.connectionName()));
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    q.finish();
    const qint64 before = QFileInfo(path).size();
    ASSERT_GT(before, 2'000'000);

    Upkeep u(path, 500'000, false, false);
    u.upkeep.start();
    u.upkeep.round();
    EXPECT_TRUE(u.faults.isEmpty()) << u.faults.join(u'\n').toStdString();
    const qint64 rows = h.packetCount();
    EXPECT_GT(rows, 500);
    EXPECT_LT(rows, 3000);
    // The newest stay.
    EXPECT_EQ(h.recentPackets(1).first().text, QString(200, u'x') + QStringLiteral("7999"));
    EXPECT_LT(QFileInfo(path).size(), 1'000'000) << "freed pages given back";
}

TEST(History, ADeletedFileIsNoticed)
{
    TestDirs dirs;
    const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
    History h;
    ASSERT_TRUE(h.open(QStringLiteral("file:%1").arg(path)));
    Upkeep u(path, 0, false, false);
    u.upkeep.start();
    u.upkeep.lookForFile();
    EXPECT_TRUE(u.faults.isEmpty());
    QFile::remove(path);
    u.upkeep.lookForFile();
    ASSERT_EQ(u.faults.size(), 1);
    EXPECT_TRUE(u.faults.first().contains(QLatin1String("deleted")))
        << u.faults.first().toStdString();
}
