// Start-up in its order and the three ways to end, against a recording host.

#include "base/version.h"
#include "core/guidepostcore.h"
#include "support/recordinghost.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// Drives a GuidepostCore through start-up and shutdown against a recording host, then checks the
// files it wrote, the calls the host received and the signals it raised. Fixture::start() builds a
// new core over the fixture's temporary folders, so a test can prepare files before it or call it
// again to play a restart. Tests of the endings first let requestShop put an object on the air and
// clear the host's records, so what they count afterwards belongs to the ending alone.
struct Fixture
{
    TestDirs dirs;
    RecordingHost host;
    ScriptedPrompter prompter;
    // Declared after the folders, host and prompter, so it is destroyed before them; startUp is
    // handed the host and prompter that live here.
    std::unique_ptr<GuidepostCore> core;
    QString stationCallsign;

    void recordHostFolder()
    {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Peak Systems"));
        store.setValue(QStringLiteral("UI-View32/Program Folder"), dirs.hostDir());
        store.sync();
    }

    bool start()
    {
        // The assignment builds the new core before it destroys an old one, so a test that
        // restarts must reset core first if the two are not to overlap.
        core = std::make_unique<GuidepostCore>(dirs.appDir(), QStringLiteral("/opt/gp/guidepost"));
        // Set before startUp, so that the registration lands in the temporary host folder.
        core->hostLocator.setOverride(dirs.hostDir());
        core->stationCallsign = stationCallsign;
        QString error;
        const bool ok = core->startUp(host, prompter, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }

    QString iniPath() const { return dirs.appDir() + QStringLiteral("/guidepost.ini"); }
};

} // namespace

TEST(Lifecycle, FirstStartWritesDefaultsRegistersAndSendsServiceObjectOnce)
{
    Fixture f;
    ASSERT_TRUE(f.start());

    EXPECT_EQ(TestDirs::read(f.iniPath()),
              QByteArray("AS_MILES=TRUE\r\nCALLSIGN=NOCALL\r\nINFO_OBJECT_CALL=GUIDEPOST\r\n"
                         "BROADCAST_ENABLED=TRUE\r\n"
                         "INFO_OBJECT_TEXT=Msg ?INFO to $CALLSIGN for commands\r\n"));
    EXPECT_EQ(TestDirs::read(f.dirs.hostDir() + QStringLiteral("Guidepost.XTR")),
              QByteArray("UI-Guidepost\r\n\"/opt/gp/guidepost\"\r\nTrue\r\nTrue\r\n"));

    // Two add-on objects and a record; FlagB set once after creation.
    EXPECT_EQ(f.host.addOns.size(), 2);
    EXPECT_TRUE(f.host.calls.contains(QStringLiteral("set FlagB=true")));
    ASSERT_EQ(f.host.plots.size(), 1);
    EXPECT_EQ(f.host.plots[0].record.objectName, QStringLiteral("GUIDEPOST"));
    // The settings file keeps the $CALLSIGN placeholder; it is replaced only in the text that is
    // sent.
    EXPECT_EQ(f.host.plots[0].record.comment, QStringLiteral("Msg ?INFO to NOCALL for commands"));
    EXPECT_EQ(f.host.plots[0].addOn, 2) << "objects go through the second add-on object";
    EXPECT_EQ(f.core->service.serviceObjectCountdown, 15);
    EXPECT_TRUE(f.core->Timer2.isActive());
    EXPECT_EQ(f.core->Timer3.interval(), 60000);
}

TEST(Lifecycle, PendingWithdrawalsAreDueAtTheTickWhereTheirMinutesRunOut)
{
    Fixture f;
    ASSERT_TRUE(f.start());
    InfoService &s = f.core->service;
    // Each entry holds a name and the minutes left. Only entries below withdrawalCount with more
    // than zero minutes are pending, so of these five SHOP and CAFE remain, in list order.
    s.withdrawalList[0] = {QStringLiteral("SHOP"), 5};
    s.withdrawalList[1] = {QStringLiteral("BANK"), 0}; // its withdrawal went out
    s.withdrawalList[2] = {QStringLiteral("CAFE"), 1};
    s.withdrawalList[3] = {QStringLiteral("GONE"), -1};
    s.withdrawalList[4] = {QStringLiteral("PAST"), 3}; // beyond the count: not one
    s.withdrawalCount = 4;
    const QDateTime now(QDate(2024, 3, 9), QTime(7, 5, 0), Qt::UTC);

    // The timer stopped: its next tick is now.
    f.core->Timer3.stop();
    auto pending = f.core->pendingWithdrawals(now);
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].name, QStringLiteral("SHOP"));
    // The first tick is now and takes SHOP from 5 to 4, so it reaches zero on the fifth tick, four
    // minutes later at 07:09. CAFE, with 1 left, runs out on the first tick.
    EXPECT_EQ(pending[0].due, now.addSecs(4 * 60));
    EXPECT_EQ(pending[1].name, QStringLiteral("CAFE"));
    EXPECT_EQ(pending[1].due, now);

    // Running: the next tick about a minute away (a coarse timer may be
    // up to 5 % late).
    f.core->Timer3.start();
    pending = f.core->pendingWithdrawals(now);
    ASSERT_EQ(pending.size(), 2);
    const qint64 next = now.msecsTo(pending[1].due);
    EXPECT_GT(next, 0);
    // 60,000 ms plus the 5 % of a coarse timer gives 63,000.
    EXPECT_LE(next, 63'000);
    // Both times count from the same next tick, so they lie exactly four minutes apart however
    // much of the current minute is left.
    EXPECT_EQ(now.msecsTo(pending[0].due), next + 4 * 60'000);
}

TEST(Lifecycle, SettingsFileInAnyLetterCaseCountsAsPresent)
{
    Fixture f;
    TestDirs::write(f.dirs.appDir() + QStringLiteral("/Guidepost.ini"), "CALLSIGN=DL1ABC\r\n");
    ASSERT_TRUE(f.start());
    // On a case-sensitive file system a lower-case file here would mean that defaults had been
    // written beside the user's own settings.
    EXPECT_FALSE(QFile::exists(f.iniPath()));
    // The registration does not wait for a first start.
    EXPECT_TRUE(QFile::exists(f.dirs.hostDir() + QStringLiteral("Guidepost.XTR")));
    EXPECT_EQ(f.core->settings.CALLSIGN, QStringLiteral("DL1ABC"));
}

TEST(Lifecycle, SecondStartKeepsTheSettingsAndMendsALostRegistration)
{
    Fixture f;
    ASSERT_TRUE(f.start());
    const QString xtr = f.dirs.hostDir() + QStringLiteral("Guidepost.XTR");
    // What the first start wrote is the reference that every repaired file must match byte for
    // byte.
    const QByteArray registration = TestDirs::read(xtr);
    TestDirs::write(f.iniPath(), "CALLSIGN=G4XYZ\r\n");
    // Three kinds of damage: the file gone, foreign content, and a well-formed registration that
    // names another program path.
    for (const char *torn :
         {"", "kept\r\n", "UI-Guidepost\r\n\"/old/guidepost\"\r\nTrue\r\nTrue\r\n"}) {
        if (*torn)
            TestDirs::write(xtr, torn);
        else
            QFile::remove(xtr);
        // The old core has to be gone before the next start reads the folders, as it would be
        // after a real restart.
        f.core.reset();
        ASSERT_TRUE(f.start());
        EXPECT_EQ(TestDirs::read(f.iniPath()), QByteArray("CALLSIGN=G4XYZ\r\n"));
        EXPECT_EQ(TestDirs::read(xtr), registration) << torn;
    }
}

TEST(Lifecycle, FirstStartTakesTheStationsCallsignWhenValid)
{
    for (const auto &[station, expected] :
         {std::pair{"DL0GP-10", "CALLSIGN=DL0GP-10"}, std::pair{"NOCALL", "CALLSIGN=NOCALL"},
          std::pair{"TOOLONGCALL", "CALLSIGN=NOCALL"}}) {
        Fixture f;
        f.stationCallsign = QString::fromLatin1(station);
        ASSERT_TRUE(f.start());
        const QByteArray ini = TestDirs::read(f.iniPath());
        // Five lines that each end in a line break split into six pieces, the last one empty.
        EXPECT_EQ(ini.split('\n').size(), 6) << ini.constData(); // still the five lines
        // Including the line end keeps a longer callsign with the same beginning from matching.
        EXPECT_TRUE(ini.contains(QByteArray(expected) + "\r\n")) << ini.constData();
    }
}

TEST(Lifecycle, UnwritableProgramFolderStopsStartUpWithAClearMessage)
{
    // A program folder that is a file cannot take a settings file, even as root.
    Fixture f;
    const QString notADir = f.dirs.appDir() + QStringLiteral("/file");
    TestDirs::write(notADir, "x");
    f.core = std::make_unique<GuidepostCore>(notADir, QStringLiteral("/x"));
    f.core->hostLocator.setOverride(f.dirs.hostDir());
    QString error;
    EXPECT_FALSE(f.core->startUp(f.host, f.prompter, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("guidepost.ini"))) << error.toStdString();
    // A start that fails must not have put an object on the air.
    EXPECT_TRUE(f.host.plots.isEmpty());
}

namespace {

// Plays a remote station asking for SHOP, which leaves that object awaiting withdrawal. The core
// must have started already, because the query enters through the first add-on object.
void requestShop(Fixture &f)
{
    // The numbers repeat the text position in degrees: 52 degrees 41 minutes is 52 + 41/60, about
    // 52.68, and 2 degrees 30 minutes west is -2.5.
    f.core->store.replaceAll(
        {{QStringLiteral("SHOP"), QStringLiteral("The Local Shop"), QStringLiteral("5241.00N"),
          QStringLiteral("00230.00W"), 52.68, -2.5}});
    QString cs = QStringLiteral("DL1ABC-7"), eff, ret = QStringLiteral("WIDE2-2"),
            type = QStringLiteral("A"), text = QStringLiteral("?SHOP");
    qint16 port = 1;
    bool done = false;
    // The handler runs within the emit and reports through done, so the flag can be checked on the
    // next line.
    Q_EMIT f.host.addOns[0]->NotifyRemoteCommand(cs, eff, ret, port, type, text, done);
    EXPECT_TRUE(done);
    // Drops the calls of start-up and of this answer, so that later checks start from zero.
    f.host.clear();
}

} // namespace

TEST(Lifecycle, ClosingTheWindowWithdrawsPendingObjectsThenTheServiceObject)
{
    Fixture f;
    ASSERT_TRUE(f.start());
    requestShop(f);
    QSignalSpy ended(f.core.get(), &GuidepostCore::endRequested);
    f.core->closeWindow();
    EXPECT_EQ(
        f.host.callsStarting(QStringLiteral("KillObject")),
        QStringList({QStringLiteral("KillObject SHOP"), QStringLiteral("KillObject GUIDEPOST")}));
    EXPECT_EQ(ended.size(), 1);
    // Nothing is transmitted once the end has begun.
    f.core->Timer2.stop();
    f.core->service.serviceObjectCountdown = 1;
    f.core->hostClosing();
    f.core->setGUIDEPOST_TEXT(QStringLiteral("x"));
    // Still the two withdrawals from closeWindow: neither the second ending nor the changed text
    // reached the host.
    EXPECT_EQ(f.host.kills.size(), 2);
    EXPECT_TRUE(f.host.plots.isEmpty());
    EXPECT_EQ(ended.size(), 1);
}

TEST(Lifecycle, ExitLeavesEverythingOnTheAir)
{
    Fixture f;
    ASSERT_TRUE(f.start());
    requestShop(f);
    QSignalSpy ended(f.core.get(), &GuidepostCore::endRequested);
    f.core->exitNow();
    // SHOP and the service object are both still out at this point, so an empty list shows that
    // this ending skips the withdrawals yet still asks for the end once.
    EXPECT_TRUE(f.host.kills.isEmpty());
    EXPECT_EQ(ended.size(), 1);
}

TEST(Lifecycle, HostClosingWithdrawsExactlyOnce)
{
    Fixture f;
    ASSERT_TRUE(f.start());
    requestShop(f);
    QSignalSpy ended(f.core.get(), &GuidepostCore::endRequested);
    Q_EMIT f.host.addOns[0]->UIView32IsClosing();
    // By now the host's signal has done the withdrawals; a repeat would show as four kills and a
    // second endRequested.
    f.core->closeWindow(); // the window closing as the program ends
    EXPECT_EQ(
        f.host.callsStarting(QStringLiteral("KillObject")),
        QStringList({QStringLiteral("KillObject SHOP"), QStringLiteral("KillObject GUIDEPOST")}));
    EXPECT_EQ(ended.size(), 1);
}

TEST(Lifecycle, VersionText)
{
    EXPECT_EQ(versionText(), QStringLiteral("UI-Guidepost V2.4.1"));
}
