/*
 * Checks how guidepost.ini is read, rewritten and judged, and which warnings the identity settings
 * raise. The fixture sets and reads the file as raw bytes, while load and change go through
 * loadParams and changeConfig, so a test can compare what is on disk with what the program makes
 * of it. Further tests cover a missing, unreadable or unwritable file and one reached through a
 * link. The checks for torn files and for callsigns work on plain values and need no folder.
 */
#include "config/settings.h"
#include "config/setupchecks.h"
#include "support/filesizelimit.h"
#include "support/qtprinters.h"
#include "support/testdirs.h"
#include "support/unreadable.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <ostream>

using namespace guidepost;
using guidepost::test::TestDirs;

namespace {

class SettingsFile : public ::testing::Test
{
protected:
    // The lower-case name is the one created when no settings file exists; a file already there
    // under another letter case is used instead.
    QString ini() const { return dirs.appDir() + QStringLiteral("/guidepost.ini"); }
    QByteArray file() const { return TestDirs::read(ini()); }
    void setFile(const QByteArray &bytes) const { TestDirs::write(ini(), bytes); }
    Settings load()
    {
        Settings s;
        s.CALLSIGN = QStringLiteral("stale"); // loadParams starts from the defaults
        const FileResult r = loadParams(dirs.appDir(), s);
        // EXPECT and not ASSERT, because ASSERT leaves with a plain return, which a function
        // returning a value cannot do.
        EXPECT_TRUE(r) << r.error.toStdString();
        return s;
    }
    // The key is passed with its "=", and upCase stores the value in capitals. A failing ASSERT in
    // here ends only this helper, and the calling test goes on.
    void change(const char *key, const QString &value, bool upCase)
    {
        const FileResult r = changeConfig(dirs.appDir(), QString::fromLatin1(key), value, upCase);
        ASSERT_TRUE(r) << r.error.toStdString();
        // No temporary file is left beside it.
        EXPECT_EQ(
            QDir(dirs.appDir()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden),
            QStringList());
    }

    TestDirs dirs;
};

TEST_F(SettingsFile, DefaultFileHasFiveLinesAndGivesTheDefaults)
{
    EXPECT_FALSE(settingsFilePresent(dirs.appDir()));
    ASSERT_TRUE(writeDefaultSettings(dirs.appDir()));
    EXPECT_TRUE(settingsFilePresent(dirs.appDir()));
    EXPECT_EQ(file(), QByteArray("AS_MILES=TRUE\r\n"
                                 "CALLSIGN=NOCALL\r\n"
                                 "INFO_OBJECT_CALL=GUIDEPOST\r\n"
                                 "BROADCAST_ENABLED=TRUE\r\n"
                                 "INFO_OBJECT_TEXT=Msg ?INFO to $CALLSIGN for commands\r\n"));
    const Settings s = load();
    EXPECT_EQ(s.CALLSIGN, "NOCALL");
    EXPECT_EQ(s.INFO_OBJECT_CALL, "GUIDEPOST");
    EXPECT_EQ(s.BROADCAST_ENABLED, "TRUE");
    // The position and the path are not among the five lines, so these values come from the
    // built-in defaults.
    EXPECT_EQ(s.GUIDEPOST_LAT, "0000.00N");
    EXPECT_EQ(s.GUIDEPOST_LON, "00000.00W");
    EXPECT_EQ(s.DEFAULT_PATH, "WIDE1-1");
    EXPECT_EQ(s.INFO_OBJECT_TEXT, "Msg ?INFO to $CALLSIGN for commands");
}

struct ReadCase
{
    const char *file;
    // A pointer to the member lets each row choose the field it checks, so one test body serves
    // every row.
    QString Settings::*field;
    const char *expected;
};

class ReadingLines : public SettingsFile, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ReadingLines, GiveTheValue)
{
    const ReadCase c = GetParam();
    setFile(QByteArray(c.file));
    const Settings s = load();
    EXPECT_EQ(s.*c.field, QString::fromLatin1(c.expected)) << c.file;
}

// The rows fix the reading rules. A key must match in letter case and start its line, though
// spaces may stand before it, so "MYCALLSIGN=X" and a "CALLSIGN=" inside another value set
// nothing. The last of several equal keys wins. A bar is read as a comma, LF alone ends a line,
// and the last line needs no end. BROADCAST_ENABLED is the exception to values being taken as they
// stand: "false" is read as "FALSE".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingLines,
    ::testing::Values(
        ReadCase{"BROADCAST_ENABLED=false\r\n", &Settings::BROADCAST_ENABLED, "FALSE"},
        ReadCase{"callsign=MYCALL\r\n", &Settings::CALLSIGN, "NOCALL"},
        ReadCase{" CALLSIGN=MYCALL\r\n", &Settings::CALLSIGN, "MYCALL"},
        ReadCase{"MYCALLSIGN=X\r\n", &Settings::CALLSIGN, "NOCALL"},
        ReadCase{"INFO_OBJECT_TEXT=Send CALLSIGN=X\r\n", &Settings::CALLSIGN, "NOCALL"},
        ReadCase{"INFO_OBJECT_TEXT=Send CALLSIGN=X\r\n", &Settings::INFO_OBJECT_TEXT,
                 "Send CALLSIGN=X"},
        ReadCase{"INFO_OBJECT_TEXT=Hello| world\r\n", &Settings::INFO_OBJECT_TEXT, "Hello, world"},
        // Values are taken as they stand: no trimming, no change of case.
        ReadCase{"CALLSIGN= my call \r\n", &Settings::CALLSIGN, " my call "},
        ReadCase{"CALLSIGN=A\r\nCALLSIGN=B\r\n", &Settings::CALLSIGN, "B"},
        ReadCase{"DEFAULT_PATH=WIDE2-2\nGUIDEPOST_LAT=5241.00N\n", &Settings::DEFAULT_PATH,
                 "WIDE2-2"},
        ReadCase{"DEFAULT_PATH=WIDE2-2\nGUIDEPOST_LAT=5241.00N", &Settings::GUIDEPOST_LAT,
                 "5241.00N"},
        ReadCase{"GUIDEPOST_LON=00230.00W\r\n", &Settings::GUIDEPOST_LON, "00230.00W"},
        ReadCase{"INFO_OBJECT_CALL=GP-1\r\n", &Settings::INFO_OBJECT_CALL, "GP-1"},
        ReadCase{"AS_MILES=TRUE\r\n", &Settings::CALLSIGN, "NOCALL"},
        ReadCase{"INFO_OBJECT_TEXT=Caf\xe9 \xb0\r\n", &Settings::INFO_OBJECT_TEXT,
                 "Caf\xe9 \xb0"}));

TEST_F(SettingsFile, RewriteAppendsAMissingKeyAndStoresCommasAsBars)
{
    ASSERT_TRUE(writeDefaultSettings(dirs.appDir()));
    // Kept whole, to show that the new key is added at the end and the lines before it do not
    // change by a byte.
    const QByteArray before = file();
    change("DEFAULT_PATH=", QStringLiteral("wide2-2"), true);
    EXPECT_EQ(file(), before + "DEFAULT_PATH=WIDE2-2\r\n");

    // Commas are stored as bars and every bar is read as a comma, so a bar that was typed comes
    // back as a comma too: "Hello, world | there" is stored as "Hello| world | there" and read as
    // "Hello, world , there". The rewritten line also keeps its place ahead of DEFAULT_PATH.
    change("INFO_OBJECT_TEXT=", QStringLiteral("Hello, world | there"), false);
    EXPECT_TRUE(file().contains("\r\nINFO_OBJECT_TEXT=Hello| world | there\r\nDEFAULT_PATH="));
    EXPECT_EQ(load().INFO_OBJECT_TEXT, "Hello, world , there");
    EXPECT_EQ(load().DEFAULT_PATH, "WIDE2-2");
}

TEST_F(SettingsFile, RewriteTouchesOnlyLinesThatStartWithTheKey)
{
    // Mixes lines that must change with lines that only look like it. Both real CALLSIGN lines are
    // rewritten, since reading takes the last one, and the indented one loses its spaces. The
    // others keep their comma, quotes, closing spaces and the byte 0xe9, which is not valid UTF-8
    // here; only their LF becomes CR LF.
    setFile("A=1,2\n"
            "INFO_OBJECT_TEXT=Send CALLSIGN=X\n"
            "\n"
            "  CALLSIGN=OLD\n"
            "CALLSIGN=OLDER\n"
            "X=\"quoted\" \xe9  \n");
    change("CALLSIGN=", QStringLiteral("new"), true);
    EXPECT_EQ(file(), QByteArray("A=1,2\r\n"
                                 "INFO_OBJECT_TEXT=Send CALLSIGN=X\r\n"
                                 "\r\n"
                                 "CALLSIGN=NEW\r\n"
                                 "CALLSIGN=NEW\r\n"
                                 "X=\"quoted\" \xe9  \r\n"));
    const Settings s = load();
    EXPECT_EQ(s.CALLSIGN, "NEW");
    EXPECT_EQ(s.INFO_OBJECT_TEXT, "Send CALLSIGN=X");
}

TEST_F(SettingsFile, FileIsFoundInAnyLetterCase)
{
    const QString upper = dirs.appDir() + QStringLiteral("/GUIDEPOST.INI");
    TestDirs::write(upper, "CALLSIGN=UPPER\r\n");
    EXPECT_TRUE(settingsFilePresent(dirs.appDir()));
    EXPECT_EQ(settingsFilePath(dirs.appDir()), upper);
    EXPECT_EQ(load().CALLSIGN, "UPPER");
    change("CALLSIGN=", QStringLiteral("again"), false);
    EXPECT_EQ(TestDirs::read(upper), "CALLSIGN=again\r\n");
    // Where letter case counts in file names, a rewrite under the default name would have left two
    // settings files.
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(SettingsFile, MissingFileIsReportedAndKeepsTheDefaults)
{
    Settings s;
    // Shows that a failed load also resets the settings: the caller gets the defaults, not what
    // the object held before.
    s.CALLSIGN = QStringLiteral("stale");
    const FileResult r = loadParams(dirs.appDir(), s);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.error.contains(QStringLiteral("guidepost.ini")));
    EXPECT_EQ(s.CALLSIGN, "NOCALL");

    // A rewrite without a file begins one rather than losing the value.
    change("CALLSIGN=", QStringLiteral("MYCALL"), false);
    EXPECT_EQ(file(), "CALLSIGN=MYCALL\r\n");
}

TEST_F(SettingsFile, UnreadableFileIsReportedAndNeverReplaced)
{
    setFile("CALLSIGN=MYCALL\r\n");
    ASSERT_TRUE(guidepost::test::makeUnreadable(ini()));
    Settings s;
    EXPECT_FALSE(loadParams(dirs.appDir(), s));
    EXPECT_EQ(s.CALLSIGN, "NOCALL");
    // A file that cannot be read must not be treated like a missing one. Starting a new file, as
    // is done when none exists, would lose every other setting in it.
    EXPECT_FALSE(
        changeConfig(dirs.appDir(), QStringLiteral("CALLSIGN="), QStringLiteral("X"), false));
    // Accepts either form of unreadable file, a link or one without any access rights. An ordinary
    // file written in its place would be neither.
    EXPECT_TRUE(QFileInfo(ini()).isSymLink() || QFileInfo(ini()).permissions() == 0);
}

TEST_F(SettingsFile, FailedRewriteLeavesTheFileAsItWas)
{
    setFile("CALLSIGN=MYCALL\r\n");
    // Declared outside the block so that the result outlives the size limit, and the checks below
    // run without it.
    FileResult r;
    {
        const guidepost::test::FileSizeLimit full; // the temporary cannot be written whole
        r = changeConfig(dirs.appDir(), QStringLiteral("CALLSIGN="), QStringLiteral("X"), false);
    }
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.error.contains(ini())) << r.error.toStdString();
    EXPECT_EQ(file(), "CALLSIGN=MYCALL\r\n");
    // Hidden files are listed too, so that a temporary left behind by the failed write would show.
    EXPECT_EQ(QDir(dirs.appDir()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"guidepost.ini"});
}

TEST_F(SettingsFile, RewriteKeepsTheAccessRights)
{
    setFile("CALLSIGN=MYCALL\r\n");
    // Narrower than the rights a new file usually gets, so a rewrite that forgot to carry them
    // over would show.
    const auto rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(ini(), rights));
    change("CALLSIGN=", QStringLiteral("X"), false);
    // The mask keeps Qt's Owner, Group and Other bits and leaves out the User bits.
    EXPECT_EQ(QFileInfo(ini()).permissions() & 0x7077, rights); // the User bits depend on who asks
}

} // namespace

TEST(SettingsLink, RewriteThroughASymlinkChangesItsTarget)
{
    // A guidepost.ini kept elsewhere and linked into the program folder.
    TestDirs dirs;
    const QString target = dirs.hostDir() + QStringLiteral("guidepost.ini");
    const QString link = dirs.appDir() + QStringLiteral("/guidepost.ini");
    TestDirs::write(target, "CALLSIGN=OLD\r\n");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(
        changeConfig(dirs.appDir(), QStringLiteral("CALLSIGN="), QStringLiteral("NEW"), false));
    // Putting a new file at the link's own path would replace the link and leave the target with
    // the old callsign, so the path has to be resolved before writing.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TestDirs::read(target), "CALLSIGN=NEW\r\n");
    Settings s;
    ASSERT_TRUE(loadParams(dirs.appDir(), s));
    EXPECT_EQ(s.CALLSIGN, "NEW");
}

// What a file cut by a copy, an editor or a full disk looks like, against
// files the program or a person may well leave: a table of both.
TEST(TornSettings, EmptyCutOrKeyLossIsTornAndWholeFilesAreNot)
{
    const QStringList inUse = {QStringLiteral("CALLSIGN="), QStringLiteral("INFO_OBJECT_CALL=")};
    const struct
    {
        QByteArray bytes;
        QStringList keysInUse;
        // Only a part of the reason is compared, so a row can leave out the file name or the line
        // count.
        const char *said; // in the reason; nullptr: whole
    } cases[] = {
        {"", {}, "X.ini is empty"},
        {" \r\n\r\n", {}, "is empty"},
        {"CALLSIGN=DL0GP\r\nINFO_", {}, "cut short in line 2 (\"INFO_\")"},
        {"CALLSIGN=DL0GP\r\n", inUse, "has lost INFO_OBJECT_CALL= (it ends in line 1)"},
        {"AS_MILES=TRUE\r\n", inUse, "has lost CALLSIGN=, INFO_OBJECT_CALL="},
        // Whole: the default file, a hand-made one without its last line
        // end, a cut inside a value (a value may be anything), a file that
        // gained keys.
        {"AS_MILES=TRUE\r\nCALLSIGN=NOCALL\r\nINFO_OBJECT_CALL=GUIDEPOST\r\n", inUse, nullptr},
        {"CALLSIGN=DL0GP\nINFO_OBJECT_CALL=X", inUse, nullptr},
        {"CALLSIGN=DL0GP\r\nINFO_OBJECT_CALL=GUIDE", inUse, nullptr},
        {"CALLSIGN=A\r\nINFO_OBJECT_CALL=B\r\nDEFAULT_PATH=WIDE2-2\r\n", inUse, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        // An empty result means the file is whole; otherwise the text is the reason, which carries
        // the file name given here.
        const QString torn = tornSettings(c.bytes, QStringLiteral("X.ini"), c.keysInUse);
        if (c.said)
            EXPECT_TRUE(torn.contains(QLatin1String(c.said))) << torn.toStdString();
        else
            EXPECT_TRUE(torn.isEmpty()) << torn.toStdString();
    }
}

// Callsigns are compared without regard to surrounding spaces, letter case or a "-0" at the end,
// while "-1" makes another station. An object name of nothing but spaces counts as empty. The two
// checks are independent, so one setup can raise both warnings.
TEST(SetupChecks, WarnsOfAnotherCallsignThanTheStationsAndAnEmptyObjectName)
{
    struct Case
    {
        const char *callsign, *station, *objectName;
        int warnings;
    } const cases[] = {
        {"DL0GP", "DL0GP", "GUIDEPOST", 0},
        {" dl0gp ", "DL0GP", "GUIDEPOST", 0}, // the same station
        {"DL0GP-0", "DL0GP", "GUIDEPOST", 0},
        {"DL0GP-1", "DL0GP", "GUIDEPOST", 1},
        {"G4ABC", "", "GUIDEPOST", 0}, // no valid station callsign to compare
        {"DL0GP", "DL0GP", "  ", 1},
        {"G4ABC", "DL0GP", "", 2},
    };
    for (const Case &c : cases) {
        const QStringList w = setupchecks::identityWarnings(QString::fromLatin1(c.callsign),
                                                            QString::fromLatin1(c.station),
                                                            QString::fromLatin1(c.objectName));
        EXPECT_EQ(w.size(), c.warnings) << c.callsign << " " << c.station << " " << c.objectName;
        // Only the last row gets here. The order is fixed: the callsign warning first, then the
        // one about the object name.
        if (c.warnings == 2) {
            EXPECT_TRUE(w[0].contains("also taken as overheard")) << w[0].toStdString();
            EXPECT_TRUE(w[1].contains("never goes out")) << w[1].toStdString();
        }
    }
}
