// The history database: what goes in comes out, statistics, pruning, and
// the failures that must leave the information point running.

#include "history/history.h"
#include "history/historyreads.h"
#include "history/historyupkeep.h"
#include "support/testdirs.h"
#include "support/waitfor.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// Makes a record on port 1. Its text names just the source, as in "G4ABC>APRS::TEST", so tests
// that must tell two packets of one station apart set the text themselves or compare the time. An
// empty addressee stands for a packet sent to nobody in particular.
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

// Sender and object list are the same for every query made here; tests vary the time and the
// command, which are what the statistics group by.
QueryRecord query(const QDateTime &t, const char *command)
{
    return {t, QStringLiteral("G4ABC"), QString::fromLatin1(command), {QStringLiteral("SHOP")}};
}

// A fixed instant instead of the clock, so that a row meant to lie exactly on the edge of an hour
// or a day lies there in each run. The SQL fixtures further down write the same instant as
// 1800000000000 milliseconds.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

} // namespace

TEST(History, PacketsAndQueriesComeBackWithStatistics)
{
    TestDirs dirs;
    History h;
    ASSERT_TRUE(h.open(dirs.appDir() + QStringLiteral("/guidepost.db")))
        << h.problem().toStdString();
    // Four rows that differ in what the reads must tell apart: G4ABC as sender, G4ABC as addressee
    // of a packet we transmitted, an unrelated station, and G4ABC again in lower case. The filter
    // for "g4abc" must find the first, second and fourth, which makes 3.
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

    // Rows come back oldest first, while the limit keeps the newest. With a limit of 2 the rows
    // left are M0XYZ and g4abc, so the first one is M0XYZ.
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

    // The 24 slots run from the oldest hour to the newest, and each includes its later edge but
    // not its earlier one. Slot 23 holds the queries of 10 seconds ago and of now itself. The one
    // 3 hours and 5 seconds old falls between 4 and 3 hours ago, slot 20. Slot 0 ends 23 hours ago
    // and starts after the 24-hour mark, so ?EDGE is left out.
    const QList<int> hours = h.queriesPerHour(now);
    ASSERT_EQ(hours.size(), 24);
    EXPECT_EQ(hours.at(23), 2);
    EXPECT_EQ(hours.at(0), 0);
    EXPECT_EQ(hours.at(20), 1);
    // The same edges apply to days counted back from now, not to calendar days. Slot 29 gets
    // ?SHOP, the ?INFO of 3 hours ago and ?NOW, which makes 3. The query exactly one day old
    // closes slot 28, and the one exactly three days old closes slot 26.
    const QList<int> days = h.queriesPerDay(now);
    ASSERT_EQ(days.size(), 30);
    EXPECT_EQ(days.at(29), 3);
    EXPECT_EQ(days.at(28), 1); // exactly a day ago ends the day before
    EXPECT_EQ(days.at(26), 1); // 3 days ago to the millisecond: the end of that day
    // The four commands are ?INFO, ?SHOP, ?NOW and ?EDGE; ?OLD lies before the 30 days. The most
    // frequent command comes first, and ?INFO is the one that was asked twice.
    const auto perCommand = h.queriesPerCommand(now.addDays(-30));
    ASSERT_EQ(perCommand.size(), 4);
    EXPECT_EQ(perCommand.first(), (QPair<QString, int>{QStringLiteral("?INFO"), 2}));
    EXPECT_EQ(h.stationsHeard(now.addDays(-1)), 2); // G4ABC (any case) and M0XYZ, not our own

    // The return value counts the rows removed. Asking again over a whole year shows that ?OLD is
    // really gone: with it there would be five commands, not four.
    EXPECT_EQ(h.prune(now), 1); // the 40-day-old query
    EXPECT_EQ(h.queriesPerCommand(now.addDays(-365)).size(), 4);
    EXPECT_EQ(h.errorCount(), 0u);
}

// An idle station is not woken by the history: its timer runs only while
// rows wait, and again for rows a busy database could not take yet.
TEST(History, FlushTimerRunsOnlyWhileRowsWait)
{
    // Follows the timer through its whole cycle: idle after open, started by a packet, stopped by
    // a flush that wrote everything, started by a query, kept running by a flush that was refused,
    // and stopped again once the lock is gone.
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
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write. A plain
    // BEGIN would take no lock yet, and the flush below would simply succeed.
    ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
    h.flush();
    EXPECT_TRUE(h.flushScheduled());
    ASSERT_TRUE(lock.exec(QStringLiteral("COMMIT")));
    h.flush();
    EXPECT_FALSE(h.flushScheduled());
    EXPECT_EQ(h.queriesPerCommand(now.addSecs(-60)).size(), 1);
    // The query and the handle both hold on to the connection. They are let go before
    // removeDatabase, which would otherwise warn that the connection is still in use.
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
        // No flush follows, so the row can reach the file only if the History writes its waiting
        // rows when it is destroyed at the end of this block.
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
    // SQLite's header is the text "SQLite format 3" followed by a zero byte. Here an 'x' stands in
    // the place of that zero, so the 8207 bytes look like a database at first sight but are
    // refused as one.
    const QByteArray junk(8192, 'x');
    TestDirs::write(path, "SQLite format 3" + junk);
    History h;
    EXPECT_FALSE(h.open(path));
    EXPECT_FALSE(h.available());
    EXPECT_FALSE(h.problem().isEmpty());
    EXPECT_GE(h.errorCount(), 1u);
    // Nothing is kept, nothing fails, and the file is not replaced.
    h.addPacket(packet(now, "G4ABC"));
    // Adding and flushing after a failed open must do nothing harmful. The comparison of the whole
    // file below would show a single byte written by either of them.
    h.flush();
    EXPECT_TRUE(h.recentPackets(10).isEmpty());
    EXPECT_EQ(TestDirs::read(path), "SQLite format 3" + junk);
}

TEST(History, ReadOnlyDatabaseCountsErrorsAndGoesOn)
{
    TestDirs dirs;
    const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
    {
        // Creates the database first, because mode=ro opens an existing file and does not make a
        // new one.
        History h;
        ASSERT_TRUE(h.open(path));
    }
    // SQLite's read-only mode stands for a file the process may not write
    // (chmod does not stop a test run as root).
    History h;
    // Whether the open itself succeeds is left open: the failure may show there or at the first
    // write. Both ways must end with an error counted and a problem to tell, and the row count is
    // checked only where there is something to read.
    const bool opened = h.open(QStringLiteral("file:%1?mode=ro").arg(path));
    h.addPacket(packet(now, "G4ABC"));
    h.flush();
    EXPECT_GE(h.errorCount(), 1u);
    EXPECT_FALSE(h.problem().isEmpty());
    if (opened) {
        EXPECT_EQ(h.packetCount(), 0);
    }
    // Root is not held back by permission bits, so the variant with a file that is read-only on
    // disk makes sense only for an ordinary user.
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
    // The page limit belongs to a connection and is not stored in the file, so it has to be set on
    // the history's own connection. Set on a second one it would not bind the writer.
    QSqlQuery q(QSqlDatabase::database(h.connectionName()));
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
    const int pages = q.value(0).toInt();
    // Leaves room for two more pages. The batch of 200 texts of 3000 characters needs about
    // 600,000 bytes, so it runs into the limit after a few rows.
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(pages + 2)));
    PacketRecord big = packet(now, "G4ABC");
    big.text = QString(3000, u'x');
    for (int i = 0; i < 200; ++i)
        h.addPacket(big);
    h.flush();
    // One failed batch counts as one error, not one for each row, and the history stays available
    // because a full database can get room again.
    EXPECT_EQ(h.errorCount(), 1u);
    EXPECT_TRUE(h.problem().contains(QLatin1String("full"))) << h.problem().toStdString();
    EXPECT_TRUE(h.available());
    // Room again: the next rows go in.
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count=1000000")));
    h.addPacket(packet(now, "M0XYZ"));
    h.flush();
    // A count of 1 shows two things: nothing of the failed batch stayed in the file, not even the
    // rows that still fitted, and its 200 rows were not kept for another try. The successful write
    // also clears the problem text.
    EXPECT_EQ(h.packetCount(), 1);
    EXPECT_TRUE(h.problem().isEmpty());
}

TEST(History, LockedDatabaseKeepsTheRowsForTheNextRound)
{
    // The counterpart of the full database: a lock passes by itself, so the rows are kept and
    // tried again instead of being dropped.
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
    // No packet is added between the two flushes, so the one row counted afterwards is the one
    // that was refused while the lock was held.
    h.flush();
    EXPECT_EQ(h.packetCount(), 1);
}

TEST(History, UncreatableFileIsReported)
{
    TestDirs dirs;
    // A regular file stands where the path needs a directory. This fails for root too, unlike a
    // directory without write permission.
    TestDirs::write(dirs.appDir() + QStringLiteral("/plainfile"), "x");
    History h;
    EXPECT_FALSE(h.open(dirs.appDir() + QStringLiteral("/plainfile/guidepost.db")));
    EXPECT_TRUE(h.problem().startsWith(QLatin1String("No history")));
}

namespace {

// An upkeep of path in this thread, as the history's own thread runs it.
struct Upkeep
{
    // The lambdas are connected without a receiver object, so they run directly inside the
    // emitting call. After start(), round() or lookForFile() returns, the lists already hold what
    // it reported and no event loop is needed.
    Upkeep(const QString &path, qint64 maxBytes, bool check)
        : upkeep({path, 30, maxBytes, check})
    {
        QObject::connect(&upkeep, &HistoryUpkeep::fault,
                         [this](const QString &why, bool) { faults << why; });
        QObject::connect(&upkeep, &HistoryUpkeep::checked,
                         [this](const QString &result) { checked << result; });
    }
    HistoryUpkeep upkeep;
    QStringList faults, checked;
};

} // namespace

namespace {

// Files of the earlier layouts, as those versions left them.
struct OldLayout
{
    // The layout's number, used as the trace of a failed check and to choose the expected number
    // of stations.
    int version;
    QList<const char *> sql;
};

// Layout 1 has neither a stations nor a meta table and so carries no schema number of its own.
// Layout 2 has both, and indexes on the upper-case callsigns in place of the one on the source as
// written. Later tests take layout 2 as oldLayouts[1], so the order of the entries matters.
const OldLayout oldLayouts[] = {
    {1,
     {"CREATE TABLE packets (id INTEGER PRIMARY KEY, t INTEGER NOT NULL, port INTEGER NOT NULL, "
      "tx INTEGER NOT NULL, source TEXT NOT NULL, addressee TEXT NOT NULL, text TEXT NOT NULL)",
      "CREATE INDEX packets_t ON packets(t)", "CREATE INDEX packets_source ON packets(source)",
      "CREATE TABLE queries (id INTEGER PRIMARY KEY, t INTEGER NOT NULL, sender TEXT NOT NULL, "
      "command TEXT NOT NULL, objects INTEGER NOT NULL, names TEXT NOT NULL)",
      "CREATE INDEX queries_t ON queries(t)"}},
    {2,
     {"CREATE TABLE packets (id INTEGER PRIMARY KEY, t INTEGER NOT NULL, port INTEGER NOT NULL, "
      "tx INTEGER NOT NULL, source TEXT NOT NULL, addressee TEXT NOT NULL, text TEXT NOT NULL)",
      "CREATE INDEX packets_t ON packets(t)",
      "CREATE TABLE queries (id INTEGER PRIMARY KEY, t INTEGER NOT NULL, sender TEXT NOT NULL, "
      "command TEXT NOT NULL, objects INTEGER NOT NULL, names TEXT NOT NULL)",
      "CREATE INDEX queries_t ON queries(t)",
      "CREATE TABLE stations (call TEXT PRIMARY KEY, last INTEGER NOT NULL) WITHOUT ROWID",
      "CREATE INDEX stations_last ON stations(last)",
      "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
      "CREATE INDEX packets_source_up ON packets(upper(source))",
      "CREATE INDEX packets_addressee_up ON packets(upper(addressee))",
      "INSERT INTO meta (key, value) VALUES ('schema', '2'), ('clean', '1')",
      // Heard once, its packets since pruned by size: still counted.
      "INSERT INTO stations (call, last) VALUES ('G4ABC', 1800000000000), ('PRUNED', "
      "1800000000500)"}},
};

// Opens the file at path and waits for the upgrade of an earlier layout.
bool openUpgraded(History &h, const QString &path)
{
    if (!h.open(path))
        return false;
    waitFor([&h] { return !h.upgrading(); });
    return h.available();
}

// Runs sql on a connection of its own to the file at path.
void runSql(const QString &path, const QList<const char *> &sql)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("fixture"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char *s : sql)
            ASSERT_TRUE(q.exec(QString::fromLatin1(s))) << s << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

} // namespace

TEST(History, AFileOfAnEarlierLayoutIsUpgradedInPlaceWithNothingLost)
{
    for (const OldLayout &old : oldLayouts) {
        SCOPED_TRACE(old.version);
        TestDirs dirs;
        const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
        QList<const char *> sql = old.sql;
        // The rows mix the cases the upgrade has to link: one station in two spellings, a station
        // as sender and as addressee, and one packet we transmitted. They get the ids 1 to 5 in
        // this order, and the packet added after the upgrade becomes the sixth.
        sql << "INSERT INTO packets (t, port, tx, source, addressee, text) VALUES "
               "(1800000000000, 1, 0, 'g4abc', '', 'g4abc>APRS:!pos1'), "
               "(1800000000001, 1, 0, 'M0XYZ', 'G4ABC', 'M0XYZ>APRS::G4ABC    :hi{1'), "
               "(1800000000002, 2, 1, 'DL0GP', 'M0XYZ', 'DL0GP>APRS::M0XYZ    :?SHOP'), "
               "(1800000000003, 1, 0, 'G4ABC', '', 'G4ABC>APRS:!pos2'), "
               "(1800000000004, 1, 0, 'M0XYZ', 'DL0GP', 'M0XYZ>APRS::DL0GP    :ack1')"
            << "INSERT INTO queries (t, sender, command, objects, names) VALUES (1800000000001, "
               "'M0XYZ', '?SHOP', 1, 'SHOP')";
        runSql(path, sql);
        {
            History h;
            ASSERT_TRUE(openUpgraded(h, QStringLiteral("file:%1").arg(path)))
                << h.problem().toStdString();
            // New packets join the chains of the old ones.
            h.addPacket(
                packet(QDateTime::fromMSecsSinceEpoch(1'800'000'000'010, Qt::UTC), "G4ABC"));
            h.flush();
            // Ids 1, 2, 4 and 6: sent by g4abc, addressed to G4ABC, sent by G4ABC, and the new
            // one. The first and the last show that old and new rows are found together whatever
            // their letter case.
            const QList<PacketRecord> g4abc = h.recentPackets(10, QStringLiteral("G4ABC"));
            QStringList texts;
            for (const PacketRecord &r : g4abc)
                texts << r.text;
            EXPECT_EQ(texts, (QStringList{"g4abc>APRS:!pos1", "M0XYZ>APRS::G4ABC    :hi{1",
                                          "G4ABC>APRS:!pos2", "G4ABC>APRS::TEST"}));
            // By source alone and newest first, so the packet addressed to G4ABC is missing here.
            EXPECT_EQ(lastLinesFrom(h, QStringLiteral("g4abc"), 10),
                      (QStringList{"G4ABC>APRS::TEST", "G4ABC>APRS:!pos2", "g4abc>APRS:!pos1"}));
            // Oldest first, and not limited to what passed between the two stations: M0XYZ's
            // message to G4ABC belongs to the result as well.
            QStringList talk;
            for (const PacketRow &r :
                 conversationWith(h, QStringLiteral("DL0GP"), QStringLiteral("m0xyz"), 10))
                talk << r.record.text;
            EXPECT_EQ(talk,
                      (QStringList{"M0XYZ>APRS::G4ABC    :hi{1", "DL0GP>APRS::M0XYZ    :?SHOP",
                                   "M0XYZ>APRS::DL0GP    :ack1"}));
            // G4ABC has three packets as a source: ids 1, 4 and 6. DL0GP is not listed, since its
            // one packet was transmitted and not heard, and PRUNED is not listed because no packet
            // of it is left.
            const QList<HeardRow> heard = heardStations(
                h, QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC), 10);
            ASSERT_EQ(heard.size(), 2);
            EXPECT_EQ(heard.at(0).callsign, QStringLiteral("G4ABC"));
            EXPECT_EQ(heard.at(0).packets, 3);
            // This count does include PRUNED, whose row in the stations table of layout 2 must
            // survive the upgrade. That gives 3 there, against G4ABC and M0XYZ alone for layout 1.
            EXPECT_EQ(h.stationsHeard(QDateTime::fromMSecsSinceEpoch(1'800'000'000'000)),
                      old.version == 2 ? 3 : 2);
            EXPECT_EQ(h.packetCount(), 6);
            EXPECT_EQ(queriesOf(h, QStringLiteral("M0XYZ"), 10).size(), 1);
            QSqlQuery q(QSqlDatabase::database(h.connectionName()));
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'")));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString(), QStringLiteral("3"));
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN "
                                              "('packets_source', 'packets_source_up')")));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toInt(), 0) << "the index on the source's text is gone";
        }
        // Upgraded once: the next open finds the current layout.
        History again;
        // Plain open without waiting: the read on the next line would come back empty if another
        // upgrade had been started.
        ASSERT_TRUE(again.open(QStringLiteral("file:%1").arg(path)));
        EXPECT_EQ(again.recentPackets(10, QStringLiteral("G4ABC")).size(), 4);
    }
}

namespace {

// The file at path is still in its earlier layout (schema, unless null),
// its packets table without a column added and with its rows.
void expectEarlierLayout(const QString &path, int rows, const char *schema)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("look"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM pragma_table_info('packets')")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 7) << "no column added";
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM packets")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), rows);
        if (schema) {
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'")));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString(), QLatin1String(schema));
        }
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
}

} // namespace

TEST(History, AFileThatCannotBeUpgradedIsLeftAsItWas)
{
    for (const char *fault : {
             // A later version's file.
             "UPDATE meta SET value = '9' WHERE key = 'schema'",
             // A layout this program never made: the upgrade fails half way.
             "CREATE TABLE stations_before (x)",
         }) {
        SCOPED_TRACE(fault);
        TestDirs dirs;
        const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
        // Both faults build on layout 2, because the first one needs the meta table to change.
        QList<const char *> sql = oldLayouts[1].sql;
        sql << "INSERT INTO packets (t, port, tx, source, addressee, text) VALUES "
               "(1800000000000, 1, 0, 'G4ABC', '', 'x')"
            << fault;
        runSql(path, sql);
        {
            History h;
            EXPECT_FALSE(openUpgraded(h, QStringLiteral("file:%1").arg(path)));
            EXPECT_FALSE(h.upgrading());
            EXPECT_TRUE(h.problem().contains(QLatin1String("not usable")))
                << h.problem().toStdString();
            // A reader of the file reads nothing of the earlier layout.
            History reader;
            // Opening for reading succeeds even on a layout that cannot be read. The caller learns
            // the state from available() and problem(), not from the return value.
            ASSERT_TRUE(reader.openForReading(QStringLiteral("file:%1").arg(path)));
            EXPECT_FALSE(reader.available());
            EXPECT_TRUE(reader.problem().contains(QLatin1String("not usable")));
        }
        // No schema is expected here because the two cases differ: the first file says 9, the
        // second still says 2. The row and the seven columns must be unchanged in both.
        expectEarlierLayout(path, 1, nullptr);
    }
}

namespace {

// A file of layout 2 with packets enough that the upgrade's statements run
// long enough for the hook to be asked.
QString oldFileWithPackets(const TestDirs &dirs, int packets)
{
    const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
    // Row i comes from station OLD followed by i modulo 50, one millisecond after the row before
    // it. With 3000 packets each of the 50 stations has 60, and the last two rows are from OLD49
    // and OLD0.
    const QByteArray fill = QStringLiteral(
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                "FROM n WHERE i < %1) INSERT INTO packets (t, port, tx, "
                                "source, addressee, text) SELECT 1800000000000 + i, 1, "
                                "0, 'OLD' || (i % 50), '', 'old ' || i FROM n")
                                .arg(packets)
                                .toLatin1();
    QList<const char *> sql = oldLayouts[1].sql;
    // The list holds bare pointers, so fill has to live until runSql has returned.
    sql << fill.constData();
    runSql(path, sql);
    return path;
}

// Holds the upgrade inside its statements until released or stopped.
struct HeldUpgrade
{
    // The hook runs on the upgrade's side while the test goes on in its own thread, hence the
    // atomic flags. It captures this, so a HeldUpgrade must be declared before the History that
    // uses it: the History is then destroyed first and has stopped its upgrade before the hook
    // goes away.
    HeldUpgrade()
    {
        History::upgradeTestHook = [this](const std::atomic<bool> &stopping) {
            held = true;
            while (!released && !stopping)
                QThread::msleep(1);
        };
    }
    ~HeldUpgrade() { History::upgradeTestHook = nullptr; }
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
};

} // namespace

// The upgrade of a large file runs beside the station's event loop: open
// returns at once, the reads tell why they give nothing, and what is heard
// meanwhile waits and is written after the old rows, in order.
TEST(History, TheUpgradeRunsBesideTheEventLoopAndKeepsWhatCameMeanwhile)
{
    TestDirs dirs;
    const QString path = QStringLiteral("file:") + oldFileWithPackets(dirs, 3000);
    HeldUpgrade hold;
    History h;
    QList<bool> ends;
    QObject::connect(&h, &History::upgraded, [&ends](bool ok) { ends << ok; });
    ASSERT_TRUE(h.open(path)) << h.problem().toStdString();
    EXPECT_TRUE(h.upgrading());
    // Waits until the upgrade is really inside a statement. Without this the checks below could
    // run before it had begun.
    ASSERT_TRUE(waitFor([&hold] { return bool(hold.held); }));

    // The event loop runs while the upgrade holds the file.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(1);
    EXPECT_TRUE(waitFor([&ticks] { return ticks >= 3; }));
    tick.stop();

    for (int i = 0; i < 5; ++i)
        h.addPacket(packet(now.addSecs(i), i % 2 ? "M0XYZ" : "G4ABC"));
    h.addQuery(query(now, "?SHOP"));
    // A flush could do nothing while the upgrade holds the file, so the waiting rows do not start
    // the timer; the end of the upgrade brings them in.
    EXPECT_FALSE(h.flushScheduled());
    // The reads answer at once with the state, the writer's and a reader's.
    History reader;
    ASSERT_TRUE(reader.openForReading(path));
    // Each read must give an empty result at once instead of blocking on the file, and the problem
    // text must name the upgrade, so that an empty list is not taken for an empty history.
    for (History *r : {&h, &reader}) {
        EXPECT_FALSE(r->available());
        EXPECT_FALSE(r->healthy());
        EXPECT_TRUE(r->problem().contains(QLatin1String("being upgraded")))
            << r->problem().toStdString();
        EXPECT_TRUE(r->recentPackets(10).isEmpty());
        EXPECT_TRUE(packetsBefore(*r, 0, 10).isEmpty());
        EXPECT_EQ(r->packetCount(), 0);
        EXPECT_EQ(r->stationsHeard(now.addDays(-365)), 0);
    }
    EXPECT_TRUE(ends.isEmpty());

    hold.released = true;
    ASSERT_TRUE(waitFor([&ends] { return !ends.isEmpty(); }));
    EXPECT_EQ(ends, QList<bool>{true});
    EXPECT_TRUE(h.available());
    EXPECT_TRUE(h.problem().isEmpty()) << h.problem().toStdString();
    EXPECT_EQ(h.packetCount(), 3005);
    QStringList last;
    for (const PacketRecord &r : h.recentPackets(7))
        last << r.source;
    // Order follows the writing, not the packets' times. The first G4ABC packet is stamped now,
    // earlier than the old rows at now plus 1 to 3000 milliseconds, and still comes after them.
    EXPECT_EQ(last, (QStringList{"OLD49", "OLD0", "G4ABC", "M0XYZ", "G4ABC", "M0XYZ", "G4ABC"}));
    EXPECT_EQ(h.recentPackets(10, QStringLiteral("g4abc")).size(), 3);
    EXPECT_EQ(h.queriesPerCommand(now.addSecs(-1)).size(), 1);
    // The same reader object, not opened again: it has to find out by itself that the file is now
    // in the current layout.
    EXPECT_TRUE(reader.available());
    EXPECT_EQ(packetsBefore(reader, 0, 3).size(), 3);
    EXPECT_EQ(h.errorCount(), 0u);
}

// A stop during the upgrade ends it in its statement: the file stays in its
// earlier layout with all its rows, and the next open upgrades it.
TEST(History, AStopDuringTheUpgradeLeavesTheFileForTheNextStart)
{
    TestDirs dirs;
    const QString file = oldFileWithPackets(dirs, 3000);
    const QString path = QStringLiteral("file:") + file;
    {
        // At the end of this block the History is destroyed before the hold. Since released is not
        // set, it is the stopping flag that lets the hook return.
        HeldUpgrade hold;
        History h;
        ASSERT_TRUE(h.open(path));
        ASSERT_TRUE(waitFor([&hold] { return bool(hold.held); }));
        h.addPacket(packet(now, "G4ABC"));
    }
    expectEarlierLayout(file, 3000, "2");
    History again;
    ASSERT_TRUE(openUpgraded(again, path)) << again.problem().toStdString();
    // The packet added during the stopped upgrade is not in the file, so there are 3000 rows and
    // not 3001. OLD7 sent 60 of them, well below the limit of 100, so none of its rows is cut off.
    EXPECT_EQ(again.packetCount(), 3000);
    EXPECT_EQ(again.recentPackets(100, QStringLiteral("old7")).size(), 60);
}

// The reads by callsign follow each station's links; they must give the
// rows a plain filter over all packets gives, page by page, also after the
// oldest rows are pruned.
TEST(History, ReadsByCallsignGiveTheRowsOfAPlainFilter)
{
    TestDirs dirs;
    const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
    History h;
    ASSERT_TRUE(h.open(QStringLiteral("file:%1").arg(path)));
    const char *calls[] = {"G4ABC", "g4abc", "M0XYZ", "DL0GP", "F5ZZZ", "ON4AA", "m0xyz"};
    // A small generator with a fixed seed, so a failure comes back the same in the next run. Its
    // results are shifted right by 8 before use because the lowest bits of such a generator repeat
    // after a few steps.
    quint32 seed = 7;
    auto next = [&seed] { return seed = seed * 1'103'515'245u + 12'345u; };
    for (int i = 0; i < 3000; ++i) {
        const char *source = calls[(next() >> 8) % 7];
        const char *to = (next() >> 8) % 4 == 0 ? calls[(next() >> 8) % 7] : "";
        PacketRecord r = packet(now.addSecs(i), source, to, qstrcmp(source, "DL0GP") == 0);
        r.text += QString::number(i);
        h.addPacket(r);
        if (i % 700 == 0)
            h.flush(); // several batches, the links across them
    }
    h.flush();
    QSqlQuery q(QSqlDatabase::database(h.connectionName()));
    // The reference to compare with: a scan by upper-case callsign that knows nothing of the
    // links. The bound is exclusive and the ids come newest first, as packetsBefore gives them.
    auto plain = [&q](const QString &call, qint64 before, int limit) {
        q.prepare(QStringLiteral("SELECT id FROM packets WHERE id < ? AND (upper(source) = ? OR "
                                 "upper(addressee) = ?) ORDER BY id DESC LIMIT ?"));
        q.addBindValue(before);
        q.addBindValue(call);
        q.addBindValue(call);
        q.addBindValue(limit);
        QList<qint64> ids;
        if (q.exec())
            while (q.next())
                ids << q.value(0).toLongLong();
        return ids;
    };
    auto check = [&] {
        for (const char *c : {"G4ABC", "m0xyz", "DL0GP", "ON4AA", "NOBODY"}) {
            const QString call = QString::fromLatin1(c).toUpper();
            // A cursor of 0 asks packetsBefore for the newest page. The plain filter has no such
            // case and gets 1 << 62 instead, far above any id here. Afterwards the last id of a
            // page, its smallest, is the bound for the next one, so no row is given twice or left
            // out between pages.
            qint64 cursor = 0;
            for (int page = 0; page < 4; ++page) {
                QList<qint64> got;
                for (const PacketRow &r : packetsBefore(h, cursor, 97, QString::fromLatin1(c)))
                    got << r.id;
                ASSERT_EQ(got, plain(call, cursor > 0 ? cursor : (1LL << 62), 97))
                    << c << " page " << page;
                if (got.isEmpty())
                    break;
                cursor = got.last();
            }
        }
    };
    check();
    // The oldest go: the links into them end the walk.
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM packets WHERE id <= 1234")));
    check();
    // The lines of a source as written or in upper case, heard only.
    q.prepare(QStringLiteral("SELECT text FROM packets WHERE source IN ('m0xyz', 'M0XYZ') AND tx "
                             "= 0 ORDER BY id DESC LIMIT 50"));
    ASSERT_TRUE(q.exec());
    QStringList lines;
    while (q.next())
        lines << q.value(0).toString();
    EXPECT_EQ(lastLinesFrom(h, QStringLiteral("m0xyz"), 50), lines);
    EXPECT_EQ(h.errorCount(), 0u);
}

// The writer keeps each station's number; a station the upkeep removed
// (none of its packets left) comes back under it, and no other station
// takes that number meanwhile.
TEST(History, AStationRemovedByThePruneComesBackUnderItsNumber)
{
    TestDirs dirs;
    History h;
    ASSERT_TRUE(h.open(QStringLiteral("file:%1/guidepost.db").arg(dirs.appDir())));
    h.addPacket(packet(now, "G4ABC"));
    h.flush();
    QSqlQuery q(QSqlDatabase::database(h.connectionName()));
    // Removes the packets and then the station behind the writer's back, on the same connection,
    // so the writer still remembers the number it gave to G4ABC.
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM packets")));
    ASSERT_TRUE(q.exec(QString::fromLatin1(History::pruneStationsSql)));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM stations")) && q.next());
    ASSERT_EQ(q.value(0).toInt(), 0);
    // M0XYZ comes first on purpose: with the stations table empty, a number chosen from the table
    // alone could be the one G4ABC had. The counts of 2 and 1 below would then be mixed up, or the
    // insert would fail and be counted as an error.
    h.addPacket(packet(now.addSecs(1), "M0XYZ"));
    h.addPacket(packet(now.addSecs(2), "G4ABC"));
    h.addPacket(packet(now.addSecs(3), "g4abc"));
    h.flush();
    EXPECT_EQ(h.errorCount(), 0u) << h.problem().toStdString();
    EXPECT_EQ(h.recentPackets(10, QStringLiteral("G4ABC")).size(), 2);
    EXPECT_EQ(h.recentPackets(10, QStringLiteral("M0XYZ")).size(), 1);
    EXPECT_EQ(h.stationsHeard(now), 2);
}

TEST(History, TheSizeBoundPrunesTheOldestAndGivesTheSpaceBack)
{
    TestDirs dirs;
    const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
    History h;
    ASSERT_TRUE(h.open(QStringLiteral("file:%1").arg(path)));
    // All rows are from the last hour by the real clock, so that age gives no reason to remove
    // them and the size bound alone decides.
    const QDateTime recent = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (int i = 0; i < 8000; ++i) {
        PacketRecord r = packet(recent.addMSecs(i), "G4ABC");
        r.text = QString(200, u'x') + QString::number(i);
        h.addPacket(r);
    }
    h.flush();
    QSqlQuery q(QSqlDatabase::database(h.connectionName()));
    // Moves the content of the write-ahead log into the main file. Until then a good part of the
    // rows could sit in the log, and the size of the file would say little.
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    q.finish();
    const qint64 before = QFileInfo(path).size();
    ASSERT_GT(before, 2'000'000);

    Upkeep u(path, 500'000, false);
    u.upkeep.start();
    u.upkeep.round();
    EXPECT_TRUE(u.faults.isEmpty()) << u.faults.join(u'\n').toStdString();
    const qint64 rows = h.packetCount();
    // The range is wide because the exact number depends on how the rows fill the pages. 500,000
    // bytes hold at most 2500 texts of 200 bytes, so fewer than 3000 rows can remain, while more
    // than 500 shows that the pruning did not go far beyond the bound.
    EXPECT_GT(rows, 500);
    EXPECT_LT(rows, 3000);
    // The newest stay.
    EXPECT_EQ(h.recentPackets(1).first().text, QString(200, u'x') + QStringLiteral("7999"));
    // Deleting rows only marks pages as free within a SQLite file. The file gets smaller only when
    // those pages are released, which round() must do as well.
    EXPECT_LT(QFileInfo(path).size(), 1'000'000) << "freed pages given back";
}

TEST(History, ADeletedFileIsNoticed)
{
    TestDirs dirs;
    const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
    History h;
    ASSERT_TRUE(h.open(QStringLiteral("file:%1").arg(path)));
    Upkeep u(path, 0, false);
    u.upkeep.start();
    // A first look while the file is there must stay silent; otherwise the fault below would prove
    // nothing.
    u.upkeep.lookForFile();
    EXPECT_TRUE(u.faults.isEmpty());
    // On Unix an open file can still be read and written after its name is gone, so the database
    // itself reports no error. That is why the upkeep has to look for the path.
    QFile::remove(path);
    u.upkeep.lookForFile();
    ASSERT_EQ(u.faults.size(), 1);
    EXPECT_TRUE(u.faults.first().contains(QLatin1String("deleted")))
        << u.faults.first().toStdString();
}
