// The station's settings file: the one reader (the station's view and the
// add-on's view of [STATION]) and the one writer (default file and Setup).

#include "station/common/stationsettings.h"
#include "support/qtprinters.h"
#include "support/testdirs.h"
#include "support/unreadable.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <ostream>

using namespace guidepost;
using guidepost::test::TestDirs;

namespace {

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Qt also reports the rights of the current user; masking with these bits leaves group and others
// only, so 0 means that nobody but the owner has rights.
constexpr auto anyoneElse = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                            | QFileDevice::ReadOther | QFileDevice::WriteOther
                            | QFileDevice::ExeGroup | QFileDevice::ExeOther;

class Settings : public ::testing::Test
{
protected:
    QString ini() const { return dirs.hostDir() + QStringLiteral("uiview32.ini"); }
    TestDirs dirs;
};

TEST_F(Settings, DefaultFileIsMadeOnceForItsOwnerAndReadsBack)
{
    QString error;
    ASSERT_TRUE(createStationSettings(ini(), &error)) << error.toStdString();
    // The whole file is compared byte for byte, CRLF line ends included, so adding a key or
    // changing a default means changing this text and the one in the save test below.
    EXPECT_EQ(TestDirs::read(ini()), "[STATION]\r\nCALLSIGN=NOCALL\r\nLATITUDE=0000.00N\r\n"
                                     "LONGITUDE=00000.00W\r\n[PORTS]\r\nPORT1=loopback\r\n"
                                     "PATH=WIDE1-1|WIDE2-1\r\n[BEACON]\r\nSYMBOL=/-\r\n"
                                     "STATUS=UI-Guidepost information point\r\n[APRS-IS]\r\n"
                                     "PASSCODE=\r\nFILTER=\r\n[MAP]\r\nFILE=\r\n"
                                     "[MESSAGES]\r\nMAXWAIT=30\r\nMAXQUEUED=5000\r\n"
                                     "[LOOPGUARD]\r\nANSWERS=12\r\nWINDOW=120\r\nQUICK=5\r\n");
    EXPECT_EQ(QFile::permissions(ini()) & anyoneElse, 0);

    // The add-on's view and the station's view agree.
    QString callsign, lat, lon;
    ASSERT_TRUE(loadUIView32Params(ini(), callsign, lat, lon));
    StationSettings s;
    ASSERT_TRUE(loadStationSettings(ini(), s, &error));
    EXPECT_EQ(callsign, s.callsign);
    EXPECT_EQ(lat, s.latitude);
    EXPECT_EQ(lon, s.longitude);

    // A file already there counts as success and stays byte for byte: MYCALL is not replaced by
    // NOCALL, and the missing sections are not added.
    TestDirs::write(ini(), "[STATION]\r\nCALLSIGN=MYCALL\r\n");
    ASSERT_TRUE(createStationSettings(ini(), &error));
    EXPECT_EQ(TestDirs::read(ini()), "[STATION]\r\nCALLSIGN=MYCALL\r\n");
}

// Shows where the writer puts things. A known key is changed on its own line, LATITUDE and
// LONGITUDE, which were missing, go to the end of [STATION], and missing sections go to the end of
// the file. The comment, QTH and the CALLSIGN in [OTHER] stay.
TEST_F(Settings, SaveRewritesKeysInPlaceAndKeepsWhatItDoesNotKnow)
{
    TestDirs::write(ini(), "; written by hand\r\n[STATION]\r\nCALLSIGN=NOCALL\r\nQTH=Here\r\n"
                           "[PORTS]\r\nPORT1=loopback\r\nPORT3=stdio\r\nPATH=WIDE1-1\r\n\r\n"
                           "[OTHER]\r\nCALLSIGN=THEIRS\r\n");
    // Starts out readable by group and others, so that the permission check after the save proves
    // those rights were taken away.
    QFile::setPermissions(ini(), ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    StationSettings s;
    s.callsign = QStringLiteral("DL0GP-10");
    s.latitude = QStringLiteral("5241.00N");
    s.longitude = QStringLiteral("00230.00W");
    // Two ports replace PORT1 and PORT3: the list is numbered anew, so PORT2 appears beside PORT1
    // and the old PORT3=stdio is gone.
    s.ports = {QStringLiteral("kiss-tcp:127.0.0.1:8001"),
               QStringLiteral("aprs-is:rotate.aprs2.net")};
    s.path = QStringLiteral("WIDE2-2");
    s.aprsIsPasscode = QStringLiteral("12345");
    s.aprsIsFilter = QStringLiteral("r/52/-2/50");
    // An absolute path inside the settings file's folder is written relative to it, here as
    // Maps/uk.png, and the load below turns it back into the absolute one.
    s.mapFile = dirs.hostDir() + QStringLiteral("Maps/uk.png");
    QString error;
    ASSERT_TRUE(saveStationSettings(ini(), s, &error)) << error.toStdString();
    EXPECT_EQ(TestDirs::read(ini()),
              "; written by hand\r\n[STATION]\r\nCALLSIGN=DL0GP-10\r\nQTH=Here\r\n"
              "LATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n"
              "[PORTS]\r\nPORT1=kiss-tcp:127.0.0.1:8001\r\nPORT2=aprs-is:rotate.aprs2.net\r\n"
              "PATH=WIDE2-2\r\n\r\n[OTHER]\r\nCALLSIGN=THEIRS\r\n"
              "[BEACON]\r\nSYMBOL=/-\r\nSTATUS=UI-Guidepost information point\r\n"
              "[APRS-IS]\r\nPASSCODE=12345\r\nFILTER=r/52/-2/50\r\n[MAP]\r\nFILE=Maps/uk.png\r\n"
              "[MESSAGES]\r\nMAXWAIT=30\r\nMAXQUEUED=5000\r\n"
              "[LOOPGUARD]\r\nANSWERS=12\r\nWINDOW=120\r\nQUICK=5\r\n");
    // It may hold the passcode: no longer readable by others.
    EXPECT_EQ(QFile::permissions(ini()) & anyoneElse, 0);

    StationSettings back;
    ASSERT_TRUE(loadStationSettings(ini(), back, &error));
    EXPECT_EQ(back.callsign, s.callsign);
    EXPECT_EQ(back.ports, s.ports);
    EXPECT_EQ(back.path, s.path);
    EXPECT_EQ(back.aprsIsPasscode, s.aprsIsPasscode);
    EXPECT_EQ(back.aprsIsFilter, s.aprsIsFilter);
    EXPECT_EQ(back.mapFile, s.mapFile);
    EXPECT_FALSE(QFile::exists(ini() + QStringLiteral(".tmp")));
}

TEST_F(Settings, WaitsAndDelaysAreReadInTheirRangeAndKeptAsWrittenByHand)
{
    // LOGINWAIT=600 is taken and 601 gives the default 30; RECONNECT_MS=10 is taken and 9 gives
    // 1000; ENDWAIT_MS=600000 is taken and 600001 gives 5000. A bad value falls back to the
    // default instead of being moved to the nearest limit or failing the load. Blanks round a
    // number are allowed, a unit such as 2s is not.
    const struct
    {
        const char *line; // section and key
        const char *value;
        int read;
        // A member pointer, so one loop can check three different fields through s.*c.field.
        int StationSettings::*field;
    } cases[] = {
        {"[APRS-IS]\r\nLOGINWAIT=", "5", 5, &StationSettings::aprsIsLoginWaitSeconds},
        {"[APRS-IS]\r\nLOGINWAIT=", " 600 ", 600, &StationSettings::aprsIsLoginWaitSeconds},
        {"[APRS-IS]\r\nLOGINWAIT=", "0", 30, &StationSettings::aprsIsLoginWaitSeconds},
        {"[APRS-IS]\r\nLOGINWAIT=", "601", 30, &StationSettings::aprsIsLoginWaitSeconds},
        {"[APRS-IS]\r\nLOGINWAIT=", "2s", 30, &StationSettings::aprsIsLoginWaitSeconds},
        {"[APRS-IS]\r\nLOGINWAIT=", "", 30, &StationSettings::aprsIsLoginWaitSeconds},
        {"[PORTS]\r\nRECONNECT_MS=", "10", 10, &StationSettings::reconnectMs},
        {"[PORTS]\r\nRECONNECT_MS=", "60000", 60000, &StationSettings::reconnectMs},
        {"[PORTS]\r\nRECONNECT_MS=", "9", 1000, &StationSettings::reconnectMs},
        {"[PORTS]\r\nRECONNECT_MS=", "1 s", 1000, &StationSettings::reconnectMs},
        {"[PORTS]\r\nENDWAIT_MS=", "100", 100, &StationSettings::endWaitMs},
        {"[PORTS]\r\nENDWAIT_MS=", "600000", 600000, &StationSettings::endWaitMs},
        {"[PORTS]\r\nENDWAIT_MS=", "600001", 5000, &StationSettings::endWaitMs},
        {"[PORTS]\r\nENDWAIT_MS=", "-1", 5000, &StationSettings::endWaitMs},
        // The key belongs to its section.
        {"[APRS-IS]\r\nENDWAIT_MS=", "100", 5000, &StationSettings::endWaitMs},
    };
    for (const auto &c : cases) {
        TestDirs::write(ini(), QByteArray(c.line) + c.value + "\r\n");
        StationSettings s;
        QString error;
        ASSERT_TRUE(loadStationSettings(ini(), s, &error)) << error.toStdString();
        EXPECT_EQ(s.*c.field, c.read) << c.line << c.value;
    }
    // Empty values read as their defaults, yet the save leaves those lines empty and does not
    // write 5000 or 30 into them, so a later change of the default would still take hold.
    TestDirs::write(ini(),
                    "[PORTS]\r\nRECONNECT_MS=100\r\nENDWAIT_MS=\r\n[APRS-IS]\r\nLOGINWAIT=\r\n");
    StationSettings s;
    QString error;
    ASSERT_TRUE(loadStationSettings(ini(), s, &error)) << error.toStdString();
    ASSERT_TRUE(saveStationSettings(ini(), s, &error)) << error.toStdString();
    const QByteArray saved = TestDirs::read(ini());
    EXPECT_TRUE(saved.contains("RECONNECT_MS=100\r\nENDWAIT_MS=\r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("[APRS-IS]\r\nLOGINWAIT=\r\n")) << saved.constData();
}

TEST_F(Settings, SaveStoresCommasAsBarsAndASecondSectionLosesItsDuplicates)
{
    // Both [PORTS] sections hold PATH. The first takes the new value and the second line is
    // dropped; left in place, it would bring Y back for a reader that lets the last duplicate win,
    // as loadUIView32Params() does with CALLSIGN=B in the table below.
    TestDirs::write(ini(), "[PORTS]\r\nPATH=X\r\n[STATION]\r\nCALLSIGN=A\r\n[PORTS]\r\nPATH=Y\r\n"
                           "PORT1=stdio\r\n");
    StationSettings s;
    s.ports = {QStringLiteral("loopback")};
    s.path = QStringLiteral("WIDE1-1,WIDE2-1");
    const QByteArray out = rewriteStationSettings(TestDirs::read(ini()), s);
    EXPECT_TRUE(out.startsWith("[PORTS]\r\nPATH=WIDE1-1|WIDE2-1\r\nPORT1=loopback\r\n[STATION]"))
        << out.toStdString();
    EXPECT_EQ(out.count("PATH="), 1);
    EXPECT_EQ(out.count("PORT1="), 1);
}

TEST_F(Settings, HttpIsReadFromItsOwnSectionOnly)
{
    // LISTEN under [STATION] and PASSWORD under [OTHER] are decoys that must not reach s.http.
    // Blanks round the key and its value are dropped here, unlike the value blanks in
    // loadUIView32Params(), and the hash has equals signs of its own, so the line may only be
    // split at its first one.
    TestDirs::write(ini(),
                    "[STATION]\r\nCALLSIGN=G4ABC\r\nLISTEN=1.2.3.4:1\r\n\r\n[HTTP]\r\n"
                    "  LISTEN= 127.0.0.1:9000 \r\nPUBLIC=true\r\nHISTORY_DAYS=7\r\n"
                    "PASSWORD=PBKDF2-SHA256$1$c2FsdA==$aGFzaA==\r\n[OTHER]\r\nPASSWORD=nope\r\n");
    StationSettings s;
    QString error;
    ASSERT_TRUE(loadStationSettings(ini(), s, &error)) << error.toStdString();
    EXPECT_EQ(s.http.listen, "127.0.0.1:9000");
    EXPECT_TRUE(s.http.publicPages);
    EXPECT_EQ(s.http.historyDays, 7);
    EXPECT_EQ(s.http.passwordHash, "PBKDF2-SHA256$1$c2FsdA==$aGFzaA==");

    // HISTORY_DAYS=0 is refused, yes does not count as true, and a second [HTTP] section is still
    // read, which is where LISTEN comes from. The load goes into a fresh t so that nothing remains
    // from s.
    TestDirs::write(
        ini(), "[HTTP]\r\nHISTORY_DAYS=0\r\nPUBLIC=yes\r\n[X]\r\n[HTTP]\r\nLISTEN=[::1]:80\r\n");
    StationSettings t;
    ASSERT_TRUE(loadStationSettings(ini(), t, &error));
    EXPECT_EQ(t.http.historyDays, 30) << "out of range keeps the default";
    EXPECT_FALSE(t.http.publicPages);
    EXPECT_EQ(t.http.listen, "[::1]:80");
    EXPECT_TRUE(t.http.passwordHash.isEmpty());
}

TEST_F(Settings, HttpIsWrittenInPlaceAndAddedOnlyWhenNotDefault)
{
    const QByteArray plain = "[STATION]\r\nCALLSIGN=G4ABC\r\n";
    StationSettings s;
    s.callsign = QStringLiteral("G4ABC");
    // At its defaults, a file without [HTTP] does not grow one.
    EXPECT_FALSE(rewriteStationSettings(plain, s).contains("[HTTP]"));

    s.http.listen = QStringLiteral("127.0.0.1:8073");
    const QByteArray added = rewriteStationSettings(plain, s);
    EXPECT_TRUE(added.endsWith("[HTTP]\r\nLISTEN=127.0.0.1:8073\r\n")) << added.toStdString();

    // Keys of an existing [HTTP] are rewritten where they stand; the others
    // are added only when they differ from their defaults.
    const QByteArray old
        = "[HTTP]\r\nPUBLIC=true\r\nPASSWORD=OLD\r\nEXTRA=1\r\n\r\n[STATION]\r\nCALLSIGN=G4ABC\r\n";
    // Starts again from the defaults, so listen loses the address set above and no LISTEN line is
    // due. PUBLIC=FALSE is written although it is the default, because the old line said true and
    // would otherwise stay in force.
    s.http = HttpSettings();
    s.http.passwordHash = QStringLiteral("NEW");
    s.http.historyDays = 90;
    // HISTORY_DAYS is missing from the section and goes after EXTRA but before the blank line, so
    // the gap before [STATION] remains.
    const QByteArray out = rewriteStationSettings(old, s);
    EXPECT_TRUE(out.startsWith(
        "[HTTP]\r\nPUBLIC=FALSE\r\nPASSWORD=NEW\r\nEXTRA=1\r\nHISTORY_DAYS=90\r\n\r\n[STATION]"))
        << out.toStdString();
    EXPECT_FALSE(out.contains("LISTEN="));

    TestDirs::write(ini(), out);
    StationSettings back;
    QString error;
    ASSERT_TRUE(loadStationSettings(ini(), back, &error));
    EXPECT_EQ(back.http.passwordHash, "NEW");
    EXPECT_EQ(back.http.historyDays, 90);
    EXPECT_FALSE(back.http.publicPages);
}

TEST_F(Settings, SaveIntoAFolderThatIsGoneSaysWhy)
{
    QString error;
    // The writer does not create the missing folder: it returns false, and the message names the
    // path so that the user can see which file failed.
    EXPECT_FALSE(saveStationSettings(dirs.hostDir() + QStringLiteral("gone/uiview32.ini"),
                                     StationSettings(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone/uiview32.ini"))) << error.toStdString();
}

struct StationCase
{
    const char *file;
    const char *callsign, *lat, *lon; // what the three arguments hold afterwards
};

class StationSection : public Settings, public ::testing::WithParamInterface<StationCase>
{
};

TEST_P(StationSection, ReadsTheThreeKeys)
{
    const StationCase c = GetParam();
    const QString ini = dirs.hostDir() + QStringLiteral("uiview32.ini");
    TestDirs::write(ini, c.file);
    // Filled with - beforehand, so that a key the reader did not find can be told from one it read
    // as empty.
    QString callsign = QStringLiteral("-"), lat = QStringLiteral("-"), lon = QStringLiteral("-");
    const FileResult r = loadUIView32Params(ini, callsign, lat, lon);
    ASSERT_TRUE(r) << r.error.toStdString();
    EXPECT_EQ(callsign, QString::fromLatin1(c.callsign)) << c.file;
    EXPECT_EQ(lat, QString::fromLatin1(c.lat)) << c.file;
    EXPECT_EQ(lon, QString::fromLatin1(c.lon)) << c.file;
}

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

TEST_F(Settings, MissingOrUnreadableStationSettingsAreReported)
{
    QString callsign = QStringLiteral("kept"), lat, lon;
    const QString ini = dirs.hostDir() + QStringLiteral("uiview32.ini");
    FileResult r = loadUIView32Params(ini, callsign, lat, lon);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.error.contains(ini)) << r.error.toStdString();
    EXPECT_EQ(callsign, "kept");

    // The file holds a good CALLSIGN on purpose: if it were read after all, kept would turn into
    // G4ABC.
    TestDirs::write(ini, "[STATION]\r\nCALLSIGN=G4ABC\r\n");
    ASSERT_TRUE(guidepost::test::makeUnreadable(ini));
    EXPECT_FALSE(loadUIView32Params(ini, callsign, lat, lon));
    EXPECT_EQ(callsign, "kept");
}

TEST_F(Settings, StationSettingsAreFoundInAnyLetterCase)
{
    // Only the upper-case name is written, so on a case-sensitive file system the load has to look
    // for another spelling of the name it was given.
    TestDirs::write(dirs.hostDir() + QStringLiteral("UIVIEW32.INI"),
                    "[STATION]\r\nCALLSIGN=G4ABC\r\n");
    QString callsign, lat, lon;
    ASSERT_TRUE(
        loadUIView32Params(dirs.hostDir() + QStringLiteral("uiview32.ini"), callsign, lat, lon));
    EXPECT_EQ(callsign, "G4ABC");
}

} // namespace
