// The real guidepostd on its folders: one instance per program folder and
// station folder, and where its files go when no --dir is given.

#include "support/testdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace guidepost::test;

namespace {

const QString daemonPath = QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd");

QProcessEnvironment environmentFor(const TestDirs &dirs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dirs.configHome());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dirs.dataHome());
    env.remove(QStringLiteral("JOURNAL_STREAM"));
    env.remove(QStringLiteral("STATE_DIRECTORY"));
    return env;
}

// A guidepostd that runs until the service object is on the air.
struct Daemon
{
    QProcess process;
    QByteArray log;

    bool startAndWait(const QString &program, const QStringList &args,
                      const QProcessEnvironment &env, const QByteArray &onAir = ";GUIDEPOST*")
    {
        process.setProcessEnvironment(env);
        process.start(program, args);
        if (!process.waitForStarted(10000))
            return false;
        for (int i = 0; i < 100 && !log.contains(onAir); ++i) {
            if (process.state() == QProcess::NotRunning)
                break;
            process.waitForReadyRead(100);
            log += process.readAllStandardError();
        }
        return log.contains(onAir);
    }
    int terminate()
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        process.waitForFinished(10000);
        log += process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

// Runs a guidepostd that is expected to stop on its own; its stderr.
QByteArray runToEnd(const QStringList &args, const QProcessEnvironment &env, int *exitCode)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(daemonPath, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardError();
}

} // namespace

TEST(Instances, SecondInstanceOnTheSameFoldersNamesTheFirstAndExits)
{
    TestDirs dirs;
    const QProcessEnvironment env = environmentFor(dirs);
    const QStringList args{QStringLiteral("--dir"), dirs.appDir(), QStringLiteral("--host-dir"),
                           dirs.hostDir()};
    auto first = std::make_unique<Daemon>();
    ASSERT_TRUE(first->startAndWait(daemonPath, args, env)) << first->log.constData();
    const QByteArray pid = QByteArray::number(first->process.processId());

    int code = 0;
    QByteArray err = runToEnd(args, env, &code);
    EXPECT_EQ(code, 1) << err.constData();
    EXPECT_TRUE(err.contains("The program folder " + dirs.appDir().toUtf8() + " is in use by process "
                             + pid + " (guidepostd)"))
        << err.constData();

    // Another program folder, the same station folder.
    QTemporaryDir otherApp;
    err = runToEnd({QStringLiteral("--dir"), otherApp.path(), QStringLiteral("--host-dir"),
                    dirs.hostDir()},
                   env, &code);
    EXPECT_EQ(code, 1) << err.constData();
    EXPECT_TRUE(err.contains("The station folder")) << err.constData();
    EXPECT_TRUE(err.contains("in use by process " + pid)) << err.constData();
    EXPECT_FALSE(QFile::exists(otherApp.path() + QStringLiteral("/guidepost.ini")));

    // The first one dies without ending; its locks are taken over.
    first->process.kill();
    first->process.waitForFinished(10000);
    ASSERT_TRUE(QFile::exists(dirs.appDir() + QStringLiteral("/guidepost.lock")));
    Daemon next;
    ASSERT_TRUE(next.startAndWait(daemonPath, args, env)) << next.log.constData();
    EXPECT_EQ(next.terminate(), 0) << next.log.constData();
    EXPECT_FALSE(QFile::exists(dirs.appDir() + QStringLiteral("/guidepost.lock")));
    EXPECT_FALSE(QFile::exists(dirs.hostDir() + QStringLiteral("station.lock")));
}

TEST(Instances, ServiceUsesItsStateFolderForBothFolders)
{
    TestDirs dirs;
    QTemporaryDir stateRoot;
    const QString state = stateRoot.path() + QStringLiteral("/guidepost");
    ASSERT_TRUE(QDir().mkpath(state));
    QProcessEnvironment env = environmentFor(dirs);
    env.insert(QStringLiteral("STATE_DIRECTORY"), state);

    Daemon d;
    ASSERT_TRUE(d.startAndWait(daemonPath, {}, env)) << d.log.constData();
    EXPECT_EQ(d.terminate(), 0) << d.log.constData();
    EXPECT_TRUE(QFile::exists(state + QStringLiteral("/guidepost.ini")));
    EXPECT_TRUE(QFile::exists(state + QStringLiteral("/station/uiview32.ini")));
    const QByteArray reg = TestDirs::read(state + QStringLiteral("/station/Guidepost.XTR"));
    EXPECT_TRUE(reg.contains("\"" + QFileInfo(daemonPath).canonicalFilePath().toUtf8() + "\""))
        << reg.constData();
    // Nothing went to the user's data folder.
    EXPECT_TRUE(QDir(dirs.dataHome()).isEmpty());
}

TEST(Instances, CopyInBuildTreeKeepsItsFilesInTheDataFolderAndTakesOldOnesOver)
{
    TestDirs dirs;
    QTemporaryDir tree;
    const QString bin = tree.path() + QStringLiteral("/build/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    TestDirs::write(tree.path() + QStringLiteral("/build/CMakeCache.txt"), "");
    const QString program = bin + QStringLiteral("/guidepostd");
    ASSERT_TRUE(QFile::copy(daemonPath, program));
    const QByteArray oldIni = "CALLSIGN=DL1ABC\r\nINFO_OBJECT_CALL=OLDPOST\r\n";
    TestDirs::write(bin + QStringLiteral("/guidepost.ini"), oldIni);
    const QString hostDir = tree.path() + QStringLiteral("/station/");
    ASSERT_TRUE(QDir().mkpath(hostDir));

    Daemon d;
    const QProcessEnvironment env = environmentFor(dirs);
    // The taken-over settings name another service object.
    EXPECT_TRUE(d.startAndWait(program, {QStringLiteral("--host-dir"), hostDir}, env,
                               ";OLDPOST  *"))
        << d.log.constData();
    EXPECT_EQ(d.terminate(), 0);

    const QString folder = dirs.dataHome() + QStringLiteral("/guidepost");
    EXPECT_EQ(TestDirs::read(folder + QStringLiteral("/guidepost.ini")), oldIni);
    EXPECT_TRUE(d.log.contains("Took over")) << d.log.constData();
    // The old file stays, and nothing new was written beside the program.
    EXPECT_EQ(TestDirs::read(bin + QStringLiteral("/guidepost.ini")), oldIni);
    EXPECT_EQ(QDir(bin).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(),
              "guidepost.ini guidepostd");
}
