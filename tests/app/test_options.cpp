// The command line as a newcomer gets it wrong: each mistake refused with
// what is wrong, and the defaults in the help.

#include "core/options.h"
#include "station/ports/portkinds.h"
#include "support/testdirs.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace guidepost;
using guidepost::test::TestDirs;

namespace {

// Checks the parsing of the command line by calling it directly, without starting a daemon. This
// helper puts the program name in front and hands back the error text, which is empty when the
// arguments are accepted. One parameterized test runs over a table of argument strings and
// expected messages. The tests after it cover what the table cannot hold, the help text, and the
// choice of the service's folders from the environment.
QString errorFor(const QStringList &args)
{
    return parseOptions(QStringList{QStringLiteral("guidepostd")} + args, QString()).error;
}

struct Mistake
{
    const char *arguments; // separated by blanks
    const char *says; // part of the message; empty: accepted
};

class CommandLine : public ::testing::TestWithParam<Mistake>
{
protected:
    // Built anew for each row of the table, so no case sees the folders of another.
    TestDirs dirs;
};

TEST_P(CommandLine, SaysWhatIsWrong)
{
    const Mistake m = GetParam();
    QStringList args;
    // The @ is replaced after the split, so a temporary path with a blank in it stays one
    // argument.
    for (const QString &a : QString::fromUtf8(m.arguments).split(u' ', Qt::SkipEmptyParts))
        args << QString(a).replace(QStringLiteral("@"), dirs.appDir());
    const QString error = errorFor(args);
    // Every string contains the empty string, so rows that expect acceptance need a check of their
    // own.
    if (!*m.says)
        EXPECT_TRUE(error.isEmpty()) << m.arguments << ": " << error.toStdString();
    else
        EXPECT_TRUE(error.contains(QString::fromUtf8(m.says)))
            << m.arguments << ": \"" << error.toStdString() << "\"";
}

// The rows sit on the limits: channel 15 passes and 16 fails, TCP ports 0 and 99999 both fail.
// With --dir the last folder may be missing, but not its parent. Brackets keep the colons of an
// IPv6 address apart from the port.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        Mistake{"--dir @/gp", ""},
        Mistake{"--dir @/missing/deeper/gp", "does not exist (only the last folder"},
        Mistake{"--dir=", "empty name is refused"},
        Mistake{"--host-dir @/missing/h", "does not exist"},
        Mistake{"--port kiss-tcp:127.0.0.1:99999", "TCP port 99999 is out of range"},
        Mistake{"--port kiss-tcp:127.0.0.1:0", "out of range"},
        Mistake{"--port aprs-is:host:x", "\"x\" is not a number"},
        Mistake{"--port kiss-tcp:", "no host"},
        Mistake{"--port carrier-pigeon", "unknown kind \"carrier-pigeon\""},
        Mistake{"--port kiss-serial:/dev/ttyUSB0:", "baud rate is missing"},
        Mistake{"--port kiss-serial:/dev/ttyUSB0:fast", "\"fast\" is not a positive number"},
        Mistake{"--port kiss-serial:/dev/ttyUSB0", ""},
        Mistake{"--port kiss-tcp:127.0.0.1:8001,channel=3", ""},
        Mistake{"--port kiss-serial:/dev/ttyUSB0:9600,channel=15", ""},
        Mistake{"--port kiss-tcp:127.0.0.1:8001,channel=16",
                "the channel is a KISS TNC port, 0 to 15"},
        Mistake{"--port loopback,channel=1", "only KISS ports have a channel"},
        Mistake{"--port stdio --port loopback --port stdio", "Only one stdio port can be open"},
        Mistake{"--port kiss-tcp:[::1]:8001 --port aprs-is:rotate.aprs2.net --port stdio", ""}));

TEST(Options, EmptyDirGivenApartIsRefusedToo)
{
    // The table cannot express this, because its split drops empty parts.
    EXPECT_TRUE(errorFor({QStringLiteral("--dir"), QString()}).contains(QStringLiteral("empty")));
}

TEST(Options, HelpGivesThePortDefaults)
{
    const Options o = parseOptions({QStringLiteral("guidepostd"), QStringLiteral("--help")},
                                   QString());
    // Folds line breaks and indentation into single blanks, so a phrase wrapped in the help is
    // still found.
    const QString help = QString(o.helpText).simplified();
    for (const PortKind &k : portKinds())
        EXPECT_TRUE(help.contains(k.syntaxWithDefault())) << k.name.toStdString();
    // The loop compares the help with the program's own table; these fixed values also catch a
    // default changed in that table.
    EXPECT_TRUE(help.contains(QStringLiteral("8001"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("9600 baud"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("14580"))) << help.toStdString();
}

} // namespace

// --set-web-password must reach the file the installed service reads: under
// systemd, and when the operator runs it by hand as the service's user.
TEST(Options, PasswordOfTheServiceGoesToItsStationFolder)
{
    struct Case
    {
        const char *stateVariable, *user, *home, *stateFolder;
    };
    // A set variable wins whatever the user, and is handed back whole, colon included. Without it
    // the home folder counts, but only for the user named exactly guidepost and only if it is not
    // empty.
    for (const Case c :
         {Case{"/var/lib/guidepost", "guidepost", "/var/lib/guidepost", "/var/lib/guidepost"},
          Case{"/srv/gp:/srv/other", "root", "/root", "/srv/gp:/srv/other"},
          Case{"", "guidepost", "/var/lib/guidepost", "/var/lib/guidepost"},
          Case{"", "guidepost", "", ""}, Case{"", "alice", "/home/alice", ""},
          Case{"", "guidepostx", "/home/x", ""}})
        EXPECT_EQ(serviceStateDirectory(QString::fromUtf8(c.stateVariable),
                                        QString::fromUtf8(c.user), QString::fromUtf8(c.home)),
                  QString::fromUtf8(c.stateFolder))
            << c.stateVariable << " " << c.user;

    TestDirs dirs;
    Options o = parseOptions({QStringLiteral("guidepostd"), QStringLiteral("--set-web-password")},
                             QString());
    // Changes the environment of the whole test process, so it must be unset at the end. The
    // checks between are EXPECT, which do not return early and skip that.
    qputenv("STATE_DIRECTORY", QFile::encodeName(dirs.appDir()));
    EXPECT_EQ(withServiceStationFolder(o).hostDir, dirs.appDir() + QStringLiteral("/station/"));
    o.hostDir = dirs.appDir() + QStringLiteral("/mine");
    EXPECT_EQ(withServiceStationFolder(o).hostDir, o.hostDir) << "--host-dir wins";
    qunsetenv("STATE_DIRECTORY");
}
