// Both programs run as a newcomer runs them: first start on empty folders,
// the service object on the air, SIGTERM taking it off again.

#include "support/testdirs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <gtest/gtest.h>

using namespace guidepost::test;

namespace {

// GP_BINARY_DIR is a string literal from the build, joined to the path at compile time, so the
// tests run the programs of this build tree and not installed ones.
const QString daemonPath = QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd");
const QString windowsPath = QStringLiteral(GP_BINARY_DIR "/src/app/guidepost");
#ifdef GP_HAVE_WINDOWS
// The length of this list also tells the tests whether the windows program was built.
const QStringList programs{daemonPath, windowsPath};
#else
const QStringList programs{daemonPath}; // a build without windows
#endif

// The offscreen platform lets a program with windows start where there is no display. Tests about
// a missing display must replace this value.
QProcessEnvironment environmentFor(const TestDirs &dirs)
{
    QProcessEnvironment env = dirs.processEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Runs guidepostd until its log shows what = on the air, then SIGTERM.
struct DaemonRun
{
    // The defaults describe a failed run, so a program that never started cannot pass for one that
    // ended well.
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    // Standard error from start to end, including what comes after SIGTERM.
    QString log;
};

DaemonRun runUntilServiceObjectThenTerminate(const TestDirs &dirs)
{
    DaemonRun run;
    QProcess p;
    p.setProcessEnvironment(environmentFor(dirs));
    p.start(daemonPath, {QStringLiteral("--dir"), dirs.appDir()});
    if (!p.waitForStarted(10000))
        return run;
    QByteArray err;
    // At most 100 turns of up to 100 ms each, about ten seconds. The loop also ends without the
    // text having come; the run is then terminated all the same and the caller's checks on the log
    // fail. Output is added up across turns, so a text split between two reads is still found.
    for (int i = 0; i < 100 && !err.contains(";GUIDEPOST*"); ++i) {
        p.waitForReadyRead(100);
        err += p.readAllStandardError();
    }
    ::kill(p.processId(), SIGTERM);
    p.waitForFinished(10000);
    // The withdrawal is sent after SIGTERM, so it is in this last read, not in the loop's.
    err += p.readAllStandardError();
    run.exitCode = p.exitCode();
    run.status = p.exitStatus();
    // Latin-1 turns each byte into one character, so no byte in the log can make the conversion
    // fail.
    run.log = QString::fromLatin1(err);
    return run;
}

} // namespace

// Runs the daemon twice on the same folders: the first run must create the settings and the
// registration, the second must leave the settings alone and repair the registration.
TEST(Daemon, FirstStartOnEmptyFoldersThenSigtermWithdraws)
{
    TestDirs dirs;
    const DaemonRun run = runUntilServiceObjectThenTerminate(dirs);
    // A process killed by an unhandled signal is reported as CrashExit, so a normal exit with code
    // 0 shows that SIGTERM was caught and the shutdown ran through.
    ASSERT_EQ(run.status, QProcess::NormalExit) << run.log.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.log.toStdString();

    // Compared byte for byte, so key order and CRLF line ends count too. $CALLSIGN must stay
    // unreplaced in the file; it is filled in only when sent, as the log check for "NOCALL" below
    // shows.
    EXPECT_EQ(TestDirs::read(dirs.appDir() + QStringLiteral("/guidepost.ini")),
              QByteArray("AS_MILES=TRUE\r\nCALLSIGN=NOCALL\r\nINFO_OBJECT_CALL=GUIDEPOST\r\n"
                         "BROADCAST_ENABLED=TRUE\r\n"
                         "INFO_OBJECT_TEXT=Msg ?INFO to $CALLSIGN for commands\r\n"));

    // The registration went into the station folder made for the first start.
    QString registration;
    // Searched for by name through all subfolders, so the test does not depend on where under the
    // data home the station folder is made.
    QDirIterator it(dirs.dataHome(), {QStringLiteral("Guidepost.XTR")}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (it.hasNext())
        registration = it.next();
    ASSERT_FALSE(registration.isEmpty());
    const QByteArray reg = TestDirs::read(registration);
    // The second line is the quoted absolute path of the program. It differs between build trees,
    // so only its start and end are checked.
    EXPECT_TRUE(reg.startsWith("UI-Guidepost\r\n\"/")) << reg.constData();
    EXPECT_TRUE(reg.endsWith("guidepostd\"\r\nTrue\r\nTrue\r\n")) << reg.constData();

    // One transmission of the service object, then its withdrawal.
    EXPECT_EQ(run.log.count(QStringLiteral(";GUIDEPOST*")), 1) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("Msg ?INFO to NOCALL for commands")));
    // In APRS an object name fills nine characters and is followed by "*" for a live object or "_"
    // for a killed one. GUIDEPOST has exactly nine letters, so the mark follows it directly.
    const qsizetype on = run.log.indexOf(QStringLiteral(";GUIDEPOST*"));
    const qsizetype off = run.log.indexOf(QStringLiteral(";GUIDEPOST_"));
    // Covers a missing withdrawal too: indexOf then gives -1, which is not greater than the
    // position of the transmission.
    EXPECT_GT(off, on) << run.log.toStdString();

    // A second start keeps the settings and mends a torn registration.
    const QString ini = dirs.appDir() + QStringLiteral("/guidepost.ini");
    // Only one key is left in the file, so the comparison after the second run also shows that the
    // missing keys are not filled in with their defaults.
    TestDirs::write(ini, "CALLSIGN=NOCALL\r\n");
    // Cut off within the first line, as a write broken off halfway would leave it. The repaired
    // file must equal the one from the first run.
    TestDirs::write(registration, "UI-Guide");
    const DaemonRun second = runUntilServiceObjectThenTerminate(dirs);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(TestDirs::read(ini), QByteArray("CALLSIGN=NOCALL\r\n"));
    EXPECT_EQ(TestDirs::read(registration), reg);
}

// Runs each program three times, for the version, the help and an unknown option, without naming a
// display or a platform. An option handled only after the windows system starts up could fail
// here.
TEST(Daemon, VersionAndHelpNeedNoDisplay)
{
    for (const QString &program : programs) {
        // One QProcess serves the three runs in turn; each must have finished before the next
        // start, hence the ASSERT on every wait.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(program, {QStringLiteral("--version")});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(p.readAllStandardOutput(), QByteArray("UI-Guidepost V2.4.1\n"));

        p.start(program, {QStringLiteral("--help")});
        ASSERT_TRUE(p.waitForFinished(10000));
        const QByteArray help = p.readAllStandardOutput();
        // The usage line must carry the name of the program that was run, so the two programs
        // cannot share a fixed text.
        EXPECT_TRUE(help.startsWith("Usage: " + QFileInfo(program).fileName().toLatin1() + " ["))
            << help.constData();
        EXPECT_TRUE(help.contains("--dir")) << help.constData();
        EXPECT_TRUE(help.contains("--port"));

        p.start(program, {QStringLiteral("--bogus")});
        ASSERT_TRUE(p.waitForFinished(10000));
        // A wrong option has its own exit code, 2, apart from the 1 for a missing display, and the
        // message must name the option.
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardError().contains("bogus"));
    }
}

// Starts the windows program in six settings without a reachable display. Each time it must end by
// itself with code 1 and a single line that points to guidepostd.
TEST(Daemon, WindowsWithoutADisplaySayWhatToRunInOneLine)
{
    if (programs.size() < 2)
        GTEST_SKIP() << "built without windows";
    // One set of folders serves all the cases, so settings written by any of them would show in
    // the checks that follow.
    TestDirs dirs;
    // No display named, or one named where no server answers (no X server
    // listens on display 9999, no compositor on that socket).
    struct Case
    {
        // An empty display or waylandDisplay leaves that variable unset, while an empty platform
        // is still set, as an empty string.
        const char *platform, *display, *waylandDisplay;
    };
    for (const Case c :
         {Case{"", "", ""}, Case{"xcb", "", ""}, Case{"wayland", "", ""}, Case{"", ":9999", ""},
          Case{"xcb", ":9999", ""}, Case{"wayland", "", "gp-no-compositor"}}) {
        QProcess p;
        QProcessEnvironment env = environmentFor(dirs);
        // Taken out first, so that the desktop session the tests run in cannot lend the program a
        // working display.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("XDG_SESSION_TYPE"));
        if (*c.display)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        if (*c.waylandDisplay)
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(c.waylandDisplay));
        // Replaces the offscreen value from environmentFor in every case, the empty one included;
        // with offscreen left in place the program would need no display and the test would prove
        // nothing.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        p.setProcessEnvironment(env);
        p.start(windowsPath, {QStringLiteral("--dir"), dirs.appDir()});
        ASSERT_TRUE(p.waitForFinished(10000));
        // Qt aborts the process when it cannot load a platform plugin, which would show as a crash
        // here. A normal exit means that the program noticed the missing display before Qt got
        // that far.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.platform << " " << c.display;
        EXPECT_EQ(p.exitCode(), 1) << c.platform << " " << c.display;
        const QByteArray err = p.readAllStandardError();
        // Counting line ends keeps messages from Qt or its plugins out as well, as any further
        // line would fail the check.
        EXPECT_EQ(err.count('\n'), 1) << err.constData();
        EXPECT_TRUE(err.startsWith("guidepost: ")) << err.constData();
        EXPECT_TRUE(err.contains("guidepostd")) << err.constData();
        // Refused before anything is written.
        EXPECT_FALSE(QFile::exists(dirs.appDir() + QStringLiteral("/guidepost.ini")));
    }
}

// The folder given with --dir is an ordinary file, so nothing can be created under it, whatever
// rights the user running the test has.
TEST(Daemon, UnusableProgramFolderGivesOneLineAndNonZeroExit)
{
    TestDirs dirs;
    const QString file = dirs.appDir() + QStringLiteral("/plain-file");
    TestDirs::write(file, "x");
    QProcess p;
    p.setProcessEnvironment(environmentFor(dirs));
    p.start(daemonPath, {QStringLiteral("--dir"), file});
    ASSERT_TRUE(p.waitForFinished(10000));
    // Any code but 0 will do; what matters is that a script or service manager sees the start fail
    // and finds the program's name on standard error.
    EXPECT_NE(p.exitCode(), 0);
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(err.contains("guidepostd: ")) << err.constData();
}
