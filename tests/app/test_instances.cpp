// The real guidepostd on its folders: one instance per program folder and
// station folder, and where its files go when no --dir is given.

#include "support/testdirs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace guidepost::test;

namespace {

// Runs the built guidepostd as a child process and judges it from outside: by its stderr, its exit
// code, the files it leaves in temporary folders and the datagrams it sends to NOTIFY_SOCKET.
// Daemon wraps an instance that stays up until it is told to stop, runToEnd one that should stop
// by itself. NotifySocket plays the service manager, so a test can follow the order of the
// notifications while it sends signals and packets.
const QString daemonPath = QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd");

// A guidepostd that runs until the service object is on the air.
struct Daemon
{
    QProcess process;
    // Collects stderr across startAndWait and terminate, so a test can still search the start
    // messages after the process has ended.
    QByteArray log;

    // onAir is the head of an APRS object report: a semicolon, the name padded to nine characters,
    // then * for a live object. GUIDEPOST fills all nine, while OLDPOST needs two blanks before
    // the *.
    bool startAndWait(const QString &program, const QStringList &args,
                      const QProcessEnvironment &env, const QByteArray &onAir = ";GUIDEPOST*")
    {
        process.setProcessEnvironment(env);
        process.start(program, args);
        if (!process.waitForStarted(10000))
            return false;
        // At most 100 rounds of up to 100 ms, so about 10 s with a silent process. A process that
        // has stopped ends the loop early.
        for (int i = 0; i < 100 && !log.contains(onAir); ++i) {
            if (process.state() == QProcess::NotRunning)
                break;
            // This waits for standard output, the default read channel, but stderr is buffered
            // meanwhile and picked up on the next line.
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
        // After a crash or a fatal signal exitCode() means nothing, so -1 stands for that; it
        // cannot be mistaken for a real exit code, which is 0 to 255.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

// Runs a guidepostd that is expected to stop on its own; its stderr.
QByteArray runToEnd(const QStringList &args, const QProcessEnvironment &env, int *exitCode)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(daemonPath, args);
    // An instance that hangs is killed after 10 s and reported as -1, so the caller's check fails
    // instead of the test blocking. The second wait lets QProcess collect the exit status read
    // below.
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
    const QProcessEnvironment env = dirs.processEnvironment();
    const QStringList args{QStringLiteral("--dir"), dirs.appDir(), QStringLiteral("--host-dir"),
                           dirs.hostDir()};
    auto first = std::make_unique<Daemon>();
    ASSERT_TRUE(first->startAndWait(daemonPath, args, env)) << first->log.constData();
    // Taken while the first instance runs, because processId() is 0 once a process has ended.
    const QByteArray pid = QByteArray::number(first->process.processId());

    int code = 0;
    // Both folders are in use here; the message expected is the one about the program folder.
    QByteArray err = runToEnd(args, env, &code);
    EXPECT_EQ(code, 1) << err.constData();
    EXPECT_TRUE(err.contains("The program folder " + dirs.appDir().toUtf8()
                             + " is in use by process " + pid + " (guidepostd)"))
        << err.constData();

    // Another program folder, the same station folder.
    QTemporaryDir otherApp;
    err = runToEnd(
        {QStringLiteral("--dir"), otherApp.path(), QStringLiteral("--host-dir"), dirs.hostDir()},
        env, &code);
    EXPECT_EQ(code, 1) << err.constData();
    EXPECT_TRUE(err.contains("The station folder")) << err.constData();
    EXPECT_TRUE(err.contains("in use by process " + pid)) << err.constData();
    // A start refused because of the station folder must not leave settings in the program folder
    // it was given.
    EXPECT_FALSE(QFile::exists(otherApp.path() + QStringLiteral("/guidepost.ini")));

    // The first one dies without ending; its locks are taken over.
    first->process.kill();
    // Also reaps the child. Until then its process number would still exist and could pass for a
    // living holder.
    first->process.waitForFinished(10000);
    // The lock file has to survive the kill, or the next start would prove nothing about taking
    // over.
    ASSERT_TRUE(QFile::exists(dirs.appDir() + QStringLiteral("/guidepost.lock")));
    Daemon next;
    ASSERT_TRUE(next.startAndWait(daemonPath, args, env)) << next.log.constData();
    EXPECT_EQ(next.terminate(), 0) << next.log.constData();
    EXPECT_FALSE(QFile::exists(dirs.appDir() + QStringLiteral("/guidepost.lock")));
    // hostDir() is joined without a slash, so it has to end in one; otherwise this would look at
    // the wrong path and pass regardless.
    EXPECT_FALSE(QFile::exists(dirs.hostDir() + QStringLiteral("station.lock")));
}

TEST(Instances, ServiceUsesItsStateFolderForBothFolders)
{
    TestDirs dirs;
    QTemporaryDir stateRoot;
    const QString state = stateRoot.path() + QStringLiteral("/guidepost");
    ASSERT_TRUE(QDir().mkpath(state));
    QProcessEnvironment env = dirs.processEnvironment();
    // systemd sets this variable for a unit with StateDirectory=. With no arguments below, it is
    // what names both folders.
    env.insert(QStringLiteral("STATE_DIRECTORY"), state);

    Daemon d;
    ASSERT_TRUE(d.startAndWait(daemonPath, {}, env)) << d.log.constData();
    EXPECT_EQ(d.terminate(), 0) << d.log.constData();
    EXPECT_TRUE(QFile::exists(state + QStringLiteral("/guidepost.ini")));
    EXPECT_TRUE(QFile::exists(state + QStringLiteral("/station/uiview32.ini")));
    const QByteArray reg = TestDirs::read(state + QStringLiteral("/station/Guidepost.XTR"));
    // The path is compared in canonical form, with symbolic links resolved, and inside its quotes.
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
    // An empty file will do: its presence one folder above bin is what marks the build tree.
    TestDirs::write(tree.path() + QStringLiteral("/build/CMakeCache.txt"), "");
    const QString program = bin + QStringLiteral("/guidepostd");
    // QFile::copy carries the permissions over, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(daemonPath, program));
    const QByteArray oldIni = "CALLSIGN=DL1ABC\r\nINFO_OBJECT_CALL=OLDPOST\r\n";
    TestDirs::write(bin + QStringLiteral("/guidepost.ini"), oldIni);
    const QString hostDir = tree.path() + QStringLiteral("/station/");
    ASSERT_TRUE(QDir().mkpath(hostDir));

    Daemon d;
    const QProcessEnvironment env = dirs.processEnvironment();
    // The taken-over settings name another service object.
    EXPECT_TRUE(
        d.startAndWait(program, {QStringLiteral("--host-dir"), hostDir}, env, ";OLDPOST  *"))
        << d.log.constData();
    EXPECT_EQ(d.terminate(), 0);

    const QString folder = dirs.dataHome() + QStringLiteral("/guidepost");
    // Compared byte for byte, line ends included: the settings are copied, not parsed and written
    // anew.
    EXPECT_EQ(TestDirs::read(folder + QStringLiteral("/guidepost.ini")), oldIni);
    EXPECT_TRUE(d.log.contains("Took over")) << d.log.constData();
    // The old file stays, and nothing new was written beside the program.
    EXPECT_EQ(TestDirs::read(bin + QStringLiteral("/guidepost.ini")), oldIni);
    // The exact list, hidden files included, also catches a lock or temporary file left beside the
    // program.
    EXPECT_EQ(QDir(bin).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(),
              "guidepost.ini guidepostd");
}

namespace {

// The service manager's end of NOTIFY_SOCKET: a datagram socket in a folder
// of the test's own.
class NotifySocket
{
public:
    NotifySocket()
    {
        path_ = dir_.path() + QStringLiteral("/notify");
        // Non-blocking, so that messages() can drain the queue and return; close-on-exec, so that
        // the daemon does not inherit this end.
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path_);
        std::memcpy(addr.sun_path, p.constData(),
                    std::min<size_t>(p.size(), sizeof addr.sun_path - 1));
        // A constructor cannot use ASSERT, so the result is kept for the test to check through
        // ok().
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    ~NotifySocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return ok_; }
    QString path() const { return path_; }

    // Every message received so far, in order.
    QStringList messages()
    {
        // A datagram socket hands over one whole message per recv(), so no splitting is needed.
        // With the queue empty recv() gives -1 and the loop ends.
        char buf[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            received_ << QString::fromUtf8(buf, n);
        }
        return received_;
    }
    // Waits until a message starts with what; its index, or -1.
    qsizetype waitFor(const QString &what, qsizetype after = -1, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QStringList all = messages();
            for (qsizetype i = after + 1; i < all.size(); ++i)
                if (all.at(i).startsWith(what))
                    return i;
            QThread::msleep(20);
        }
        return -1;
    }

private:
    QTemporaryDir dir_;
    QString path_;
    int fd_ = -1;
    bool ok_ = false;
    // Only appended to, so an index from waitFor() stays valid in later calls of messages().
    QStringList received_;
};

} // namespace

TEST(Instances, ServiceManagerHearsReadyStatusWatchdogReloadAndStopping)
{
#ifndef GP_HAVE_SYSTEMD
    // The skip returns from the test, but the code below is still compiled in such a build.
    GTEST_SKIP() << "built without libsystemd";
#endif
    TestDirs dirs;
    NotifySocket notify;
    ASSERT_TRUE(notify.ok());
    QProcessEnvironment env = dirs.processEnvironment();
    env.insert(QStringLiteral("NOTIFY_SOCKET"), notify.path());
    // In microseconds: 200000 is 200 ms, and a keep-alive at half that time gives the 100 ms
    // expected below.
    env.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("200000"));

    QProcess p;
    p.setProcessEnvironment(env);
    p.start(daemonPath, {QStringLiteral("--dir"), dirs.appDir(), QStringLiteral("--host-dir"),
                         dirs.hostDir(), QStringLiteral("--port"), QStringLiteral("stdio")});
    ASSERT_TRUE(p.waitForStarted(10000));
    const qsizetype ready = notify.waitFor(QStringLiteral("READY=1"));
    ASSERT_GE(ready, 0) << notify.messages().join(u'|').toStdString();
    // State and status must arrive together in one datagram.
    EXPECT_EQ(notify.messages().at(ready).toStdString(),
              "READY=1\nSTATUS=port 1 (stdio): reading standard input");

    // An object added by hand, then SIGHUP: it is answered without a restart.
    TestDirs::write(dirs.appDir() + QStringLiteral("/guidepost.obj"),
                    "\"SHOP\",\"Open 9-5\",\"5241.00N\",\"00230.00W\"\r\n");
    ::kill(static_cast<pid_t>(p.processId()), SIGHUP);
    const qsizetype reloading = notify.waitFor(QStringLiteral("RELOADING=1"), ready);
    ASSERT_GT(reloading, ready);
    // The second READY=1 is looked for after RELOADING=1, so the first one cannot satisfy it. It
    // also holds back the query until the reload is reported done.
    ASSERT_GT(notify.waitFor(QStringLiteral("READY=1"), reloading), reloading);
    // An APRS message pads the addressee to nine characters: NOCALL gets three blanks here, and
    // DL1ABC-7 gets one in the answer.
    p.write("DL1ABC-7>APRS::NOCALL   :?SHOP{1\n");
    QByteArray out;
    for (int i = 0; i < 100 && !out.contains("Open 9-5"); ++i) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    EXPECT_TRUE(out.contains(":DL1ABC-7 :Open 9-5")) << out.constData();

    // The keep-alive comes from the event loop, every 100 ms.
    for (qsizetype i = 0, w = -1; i < 3; ++i)
        if ((w = notify.waitFor(QStringLiteral("WATCHDOG=1"), w, 2000)) < 0)
            break;
    // Counts messages that are exactly this text, while waitFor() above matches the beginning
    // only.
    EXPECT_GE(notify.messages().count(QStringLiteral("WATCHDOG=1")), 3);

    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    // The process has ended, so whatever it sent is already queued and this one drain gets it all.
    const QStringList all = notify.messages();
    qsizetype stopping = -1;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all.at(i).startsWith(QStringLiteral("STOPPING=1")))
            stopping = stopping < 0 ? i : stopping;
    EXPECT_GE(stopping, 0) << all.join(u'|').toStdString();
    // The full text must come exactly once, so a repeated stop notice fails here.
    EXPECT_EQ(all.count(QStringLiteral("STOPPING=1\nSTATUS=Withdrawing the objects")), 1);
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(err.contains("objects again")) << err.constData();
}
