/*
 * Checks how the program finds its host folder, registers itself there as an add-on and reads the
 * station's settings. Each test gets its own TestDirs and HostLocator; the folder comes from an
 * override or from a store file, and what one locator records is checked through a fresh one,
 * which can know it only from the store. The registration tests then compare the files in that
 * folder byte for byte or by name. The station section is covered by a table of file contents and
 * expected values, followed by the failure cases.
 */
#include "config/discovery.h"
#include "support/testdirs.h"
#include "support/unreadable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// GoogleTest finds PrintTo by the namespace of the argument's type, so this has to stay outside
// the anonymous namespace, beside QString. It makes a failed comparison show readable text.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace guidepost;
using guidepost::test::TestDirs;

namespace {

// Members are built in the order declared, so the test folders exist before the locator does.
class Discovery : public ::testing::Test
{
protected:
    QString storeFile() const { return dirs.configHome() + QStringLiteral("/Peak Systems.ini"); }
    // Writes the store the way another program would, by its three names.
    void recordByHand(const QByteArray &folder) const
    {
        // The space in the key is stored as %20, the same form the first test expects from the
        // program's own write. The folder goes in as given, so a caller can leave out the final
        // slash on purpose.
        TestDirs::write(storeFile(), "[UI-View32]\nProgram%20Folder=" + folder + "\n");
    }

    TestDirs dirs;
    HostLocator locator;
};

TEST_F(Discovery, FirstStartMakesAndRecordsTheStationFolder)
{
    EXPECT_EQ(locator.findUIView32(), QString());
    QString why;
    const QString folder = locator.ensureHostFolder(&why);
    EXPECT_EQ(folder, dirs.dataHome() + QStringLiteral("/guidepost/station/"));
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();

    const QString ini = folder + QStringLiteral("uiview32.ini");
    EXPECT_EQ(TestDirs::read(ini), "[STATION]\r\n"
                                   "CALLSIGN=NOCALL\r\n"
                                   "LATITUDE=0000.00N\r\n"
                                   "LONGITUDE=00000.00W\r\n");
    // The mask 0x7077 keeps the owner, group and other bits and drops the 0x0700 ones, which stand
    // for the current user. What is left must be read and write for the owner alone, mode 0600.
    EXPECT_EQ(QFileInfo(ini).permissions() & 0x7077,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Recorded under the three names, so that a second start finds it.
    EXPECT_TRUE(TestDirs::read(storeFile()).contains("[UI-View32]"));
    EXPECT_TRUE(TestDirs::read(storeFile()).contains("Program%20Folder="));
    EXPECT_EQ(HostLocator().findUIView32(), folder);

    // A settings file that is already there must survive the next start: the callsign changed here
    // may not fall back to NOCALL.
    TestDirs::write(ini, "[STATION]\r\nCALLSIGN=MYCALL\r\n");
    EXPECT_EQ(HostLocator().ensureHostFolder(), folder);
    EXPECT_EQ(TestDirs::read(ini), "[STATION]\r\nCALLSIGN=MYCALL\r\n");
}

TEST_F(Discovery, RecordedFolderIsUsedAndEndsInASlash)
{
    recordByHand(dirs.hostDir().toUtf8());
    EXPECT_EQ(locator.findUIView32(), dirs.hostDir());
    EXPECT_EQ(locator.ensureHostFolder(), dirs.hostDir());
    // With a folder recorded, the default station folder must not be made as well.
    EXPECT_FALSE(QFile::exists(dirs.dataHome() + QStringLiteral("/guidepost")));

    // The same locator is asked again after the store changed, so it may not hold on to its
    // earlier answer.
    recordByHand("/srv/uiview");
    EXPECT_EQ(locator.findUIView32(), "/srv/uiview/");

    locator.recordHostFolder(QStringLiteral("/srv/other"));
    EXPECT_EQ(HostLocator().findUIView32(), "/srv/other/");
}

TEST_F(Discovery, OverrideWinsAndIsNotRecorded)
{
    recordByHand("/srv/uiview/");
    // The override is passed without its final slash, and the lookup must add it. A fresh locator
    // further down has no override and still sees the recorded folder.
    locator.setOverride(dirs.hostDir().chopped(1));
    EXPECT_EQ(locator.findUIView32(), dirs.hostDir());
    EXPECT_EQ(locator.ensureHostFolder(), dirs.hostDir());
    EXPECT_EQ(HostLocator().findUIView32(), "/srv/uiview/");
}

TEST_F(Discovery, RegistrationNamesTheRealExecutableOnce)
{
    locator.setOverride(dirs.hostDir());
    const QString exe = dirs.appDir() + QStringLiteral("/guidepost");
    ASSERT_TRUE(registerAddOn(locator, exe));
    const QString xtr = dirs.hostDir() + QStringLiteral("Guidepost.XTR");
    // Four lines, each ended by CR LF: the name, the quoted path of the executable and two flags.
    // The path is in the file system's encoding, as encodeName gives it.
    const QByteArray expected = "UI-Guidepost\r\n\"" + QFile::encodeName(exe) + "\"\r\nTrue\r\nTrue\r\n";
    EXPECT_EQ(TestDirs::read(xtr), expected);

    // The add-on moved: the registration stays as it is.
    EXPECT_TRUE(registerAddOn(locator, QStringLiteral("/elsewhere/guidepost")));
    EXPECT_EQ(TestDirs::read(xtr), expected);
    EXPECT_EQ(QDir(dirs.hostDir()).entryList(QDir::Files), QStringList({"Guidepost.XTR"}));
}

TEST_F(Discovery, RegistrationInAnyLetterCaseIsLeftAlone)
{
    locator.setOverride(dirs.hostDir());
    // The existing name differs from Guidepost.XTR only in case. On a case-sensitive file system a
    // plain existence check would miss it, and a second registration would appear beside it.
    TestDirs::write(dirs.hostDir() + QStringLiteral("GUIDEPOST.xtr"), "theirs");
    EXPECT_TRUE(registerAddOn(locator, QStringLiteral("/opt/guidepost")));
    EXPECT_EQ(QDir(dirs.hostDir()).entryList(QDir::Files), QStringList({"GUIDEPOST.xtr"}));
}

TEST_F(Discovery, RegistrationWithoutAFolderWritesNothingAndAFailureIsReported)
{
    // With neither override nor record there is nowhere to register. That counts as success, and
    // the store must not be created by the attempt.
    EXPECT_TRUE(registerAddOn(locator, QStringLiteral("/opt/guidepost")));
    EXPECT_FALSE(QFile::exists(storeFile()));

    locator.setOverride(dirs.hostDir() + QStringLiteral("missing"));
    const FileResult r = registerAddOn(locator, QStringLiteral("/opt/guidepost"));
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.error.contains(QStringLiteral("Guidepost.XTR"))) << r.error.toStdString();
}

// One settings file and what reading it must leave in the arguments; "-" means the key was not
// found.
struct StationCase
{
    const char *file;
    const char *callsign, *lat, *lon; // what the three arguments hold afterwards
};

class StationSection : public Discovery, public ::testing::WithParamInterface<StationCase>
{};

TEST_P(StationSection, ReadsTheThreeKeys)
{
    const StationCase c = GetParam();
    const QString ini = dirs.hostDir() + QStringLiteral("uiview32.ini");
    TestDirs::write(ini, c.file);
    // Preset to "-" so that a key the file lacks shows up as an untouched argument, distinct from
    // one set to an empty value.
    QString callsign = QStringLiteral("-"), lat = QStringLiteral("-"), lon = QStringLiteral("-");
    const FileResult r = loadUIView32Params(ini, callsign, lat, lon);
    ASSERT_TRUE(r) << r.error.toStdString();
    EXPECT_EQ(callsign, QString::fromLatin1(c.callsign)) << c.file;
    EXPECT_EQ(lat, QString::fromLatin1(c.lat)) << c.file;
    EXPECT_EQ(lon, QString::fromLatin1(c.lon)) << c.file;
}

// The header must start its line and match in case, though blanks may follow it. Keys may be
// indented but must begin the line's text, so MYCALLSIGN and NOTE=LATITUDE=1 set nothing. A later
// [STATION] section is read too and its value wins: A, then B, gives B. A "|" in a value is
// returned as a comma, so 52|41.00N becomes 52,41.00N.
INSTANTIATE_TEST_SUITE_P(
    Cases, StationSection,
    ::testing::Values(
        StationCase{"[STATION]\r\nCALLSIGN=G4ABC\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n",
                    "G4ABC", "5241.00N", "00230.00W"},
        StationCase{"[STATION]   \nCALLSIGN=G4ABC\n", "G4ABC", "-", "-"},
        StationCase{"[Station]\r\nCALLSIGN=G4ABC\r\n", "-", "-", "-"},
        StationCase{" [STATION]\r\nCALLSIGN=G4ABC\r\n", "-", "-", "-"},
        StationCase{"[STATION]\r\n[PORTS]\r\nCALLSIGN=G4ABC\r\n", "-", "-", "-"},
        // A line that merely starts with a blank is no header and ends nothing.
        StationCase{"[STATION]\r\n [PORTS]\r\n  CALLSIGN=G4ABC\r\n", "G4ABC", "-", "-"},
        StationCase{"[STATION]\r\nMYCALLSIGN=X\r\nNOTE=LATITUDE=1\r\n", "-", "-", "-"},
        StationCase{"[STATION]\r\nCALLSIGN=A\r\n[X]\r\n[STATION]\r\nCALLSIGN=B\r\n", "B", "-", "-"},
        StationCase{"[STATION]\r\nLATITUDE=52|41.00N\r\n", "-", "52,41.00N", "-"},
        // Values are taken as they stand.
        StationCase{"[STATION]\r\nCALLSIGN= g4abc \r\n", " g4abc ", "-", "-"},
        StationCase{"CALLSIGN=OUTSIDE\r\n[STATION]\r\n", "-", "-", "-"}));

TEST_F(Discovery, MissingOrUnreadableStationSettingsAreReported)
{
    // The preset value shows that a failed read leaves the callsign alone, both when the file is
    // missing and when it cannot be opened.
    QString callsign = QStringLiteral("kept"), lat, lon;
    const QString ini = dirs.hostDir() + QStringLiteral("uiview32.ini");
    FileResult r = loadUIView32Params(ini, callsign, lat, lon);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.error.contains(ini)) << r.error.toStdString();
    EXPECT_EQ(callsign, "kept");

    TestDirs::write(ini, "[STATION]\r\nCALLSIGN=G4ABC\r\n");
    ASSERT_TRUE(guidepost::test::makeUnreadable(ini));
    EXPECT_FALSE(loadUIView32Params(ini, callsign, lat, lon));
    EXPECT_EQ(callsign, "kept");
}

TEST_F(Discovery, StationSettingsAreFoundInAnyLetterCase)
{
    TestDirs::write(dirs.hostDir() + QStringLiteral("UIVIEW32.INI"), "[STATION]\r\nCALLSIGN=G4ABC\r\n");
    QString callsign, lat, lon;
    ASSERT_TRUE(loadUIView32Params(dirs.hostDir() + QStringLiteral("uiview32.ini"), callsign, lat, lon));
    EXPECT_EQ(callsign, "G4ABC");
}

} // namespace
