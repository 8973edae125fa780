// guidepostd left alone, seen from outside: an APRS-IS server of the test's
// own beside a KISS TNC, hostile senders and texts, logins that never
// converge by themselves, two starts at once, first starts killed anywhere,
// a read-only station folder, dangling links and huge info texts.
//
// Counts can be raised for measuring (the figures are printed as
// "[ figures  ]" lines): GP_START_PAIRS (default 10), GP_FIRST_START_KILLS
// (default 40). GP_GUIDEPOSTD names another guidepostd to run.

#include "support/endingwait.h"
#include "support/kissframes.h"
#include "support/testdirs.h"
#include "support/waitfor.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// GP_GUIDEPOSTD runs the tests against another build of it (a sanitizer one).
const QString daemonPath = qEnvironmentVariable(
    "GP_GUIDEPOSTD", QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd"));
// The APRS-IS passcode of DL0GP.
constexpr const char *stationIni = "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\n"
                                   "LONGITUDE=00230.00W\r\n[APRS-IS]\r\nPASSCODE=22505\r\n";

int envCount(const char *name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : fallback;
}

void figure(const QString &text)
{
    std::printf("[ figures  ] %s\n", qPrintable(text));
}

// User and system CPU time of a process so far, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The fields after the command name in parentheses; utime and stime
    // are the 14th and 15th of the whole line.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// stationExtra follows in the station's settings: keys of [APRS-IS], then
// sections of its own.
void writeStation(const TestDirs &dirs, const QByteArray &objects,
                  const QByteArray &stationExtra = {})
{
    QDir().mkpath(dirs.hostDir());
    TestDirs::write(dirs.hostDir() + QStringLiteral("uiview32.ini"), stationIni + stationExtra);
    TestDirs::write(dirs.appDir() + QStringLiteral("/guidepost.ini"),
                    "CALLSIGN=DL0GP\r\nINFO_OBJECT_CALL=GUIDEPOST\r\nBROADCAST_ENABLED=TRUE\r\n"
                    "INFO_OBJECT_TEXT=Msg ?INFO to $CALLSIGN for commands\r\n");
    TestDirs::write(dirs.appDir() + QStringLiteral("/guidepost.obj"), objects);
}

// How often a text stands in a log that grows, each byte read once: the
// logs of the stuck ports grow to tens of megabytes.
class GrowingCount
{
public:
    explicit GrowingCount(QByteArray text)
        : text_(std::move(text))
    {
    }
    int in(const QByteArray &log)
    {
        for (qsizetype at; (at = log.indexOf(text_, from_)) >= 0;) {
            ++count_;
            from_ = at + text_.size();
        }
        from_ = std::max(from_, log.size() - text_.size() + 1);
        return count_;
    }

private:
    QByteArray text_;
    qsizetype from_ = 0;
    int count_ = 0;
};

// A guidepostd whose stderr collects in `err`.
struct Daemon
{
    QProcess process;
    QByteArray out, err;

    explicit Daemon(bool keepOutput = true)
    {
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { err += process.readAllStandardError(); });
        if (keepOutput)
            QObject::connect(&process, &QProcess::readyReadStandardOutput,
                             [this] { out += process.readAllStandardOutput(); });
    }
    ~Daemon()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    bool start(const TestDirs &dirs, const QStringList &ports)
    {
        QStringList args{QStringLiteral("--dir"), dirs.appDir(), QStringLiteral("--host-dir"),
                         dirs.hostDir()};
        for (const QString &p : ports)
            args << QStringLiteral("--port") << p;
        process.start(daemonPath, args);
        return process.waitForStarted(10000);
    }
    void signal(int sig) const
    {
        // Never pid 0 (the test's own process group) once it has ended.
        if (const qint64 pid = process.processId(); pid > 0)
            ::kill(pid_t(pid), sig);
    }
    bool ended(int ms = 10000)
    {
        return waitFor([this] { return process.state() == QProcess::NotRunning; }, ms);
    }
    // SIGTERM and the exit code (-1 when it did not end normally in time).
    int terminate()
    {
        signal(SIGTERM);
        if (!ended())
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

// An APRS-IS server on loopback: every connection gets a banner; a login
// line is answered with `reply` (nothing when empty), after which the link
// is closed when `dropAfterReply`. Lines the test sends go to every client.
class AprsIsServer
{
public:
    AprsIsServer(QByteArray reply, bool dropAfterReply)
        : reply_(std::move(reply))
        , drop_(dropAfterReply)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket *c = server_.nextPendingConnection();
            connections_ << clock_.elapsed();
            c->write("# aprsc 2.1.10\r\n");
            QObject::connect(c, &QTcpSocket::readyRead, [this, c] {
                const QByteArray in = c->readAll();
                received_ += in;
                if (!in.startsWith("user ") || reply_.isEmpty())
                    return;
                c->write(reply_);
                if (drop_)
                    c->disconnectFromHost();
            });
        });
        clock_.start();
    }
    QString description() const
    {
        return QStringLiteral("aprs-is:127.0.0.1:%1").arg(server_.serverPort());
    }
    // Comments every `ms`, as a server that never answers the login.
    void sendComments(int ms)
    {
        QObject::connect(&comments_, &QTimer::timeout,
                         [this] { send("# aprsc 2.1.10 16 Jan 2009 14:05:09 GMT T2TEST"); });
        comments_.start(ms);
    }
    void send(const QByteArray &line)
    {
        for (QTcpSocket *c : server_.findChildren<QTcpSocket *>())
            if (c->state() == QAbstractSocket::ConnectedState)
                c->write(line + "\r\n");
    }
    void sendRaw(const QByteArray &bytes)
    {
        for (QTcpSocket *c : server_.findChildren<QTcpSocket *>())
            if (c->state() == QAbstractSocket::ConnectedState) {
                c->write(bytes);
                c->flush();
            }
    }
    const QList<qint64> &connections() const { return connections_; }
    const QByteArray &received() const { return received_; }

private:
    QTcpServer server_;
    QByteArray reply_;
    bool drop_;
    QElapsedTimer clock_;
    QTimer comments_;
    QList<qint64> connections_;
    QByteArray received_;
};

// The TNC2 lines of what reached a server or a pipe, without comments.
QList<QByteArray> packetLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    for (QByteArray l : bytes.split('\n')) {
        l = l.trimmed();
        if (!l.isEmpty() && !l.startsWith('#') && !l.startsWith("user "))
            lines << l;
    }
    return lines;
}

} // namespace

// A packet heard on APRS-IS is answered there, whatever its path names;
// senders that are no callsigns get nothing; what is logged is escaped; a
// line over the limit, however it arrives, is never read as a packet.
TEST(Unattended, AprsIsPacketsPickNoPortAndOnlyStationsAreAnswered)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    TestDirs dirs;
    writeStation(dirs, "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n");
    AprsIsServer net("# logresp DL0GP verified, server T2TEST\r\n", false);
    KissTnc tnc;
    ASSERT_TRUE(tnc.server.isListening());
    Daemon d;
    ASSERT_TRUE(d.start(dirs, {net.description(), tnc.description()}));
    ASSERT_TRUE(waitFor([&] {
        return d.err.contains("logged in to") && d.err.contains("port 2 TX");
    })) << d.err.constData();
    auto heardAndDone = [&](const QByteArray &line, const QByteArray &logged) {
        const qsizetype before = d.err.size();
        net.send(line);
        return waitFor([&] { return d.err.indexOf(logged, before) >= 0; }, 5000);
    };

    // Ports named in the path, as text before the station's own marker.
    int answers = 0;
    for (const char *element : {"Port=1", "Port=0", "Port=9", "PORT=2", "Port=02", "Port=2*"}) {
        SCOPED_TRACE(element);
        const QByteArray from = "DL1NE" + QByteArray(1, char('A' + answers));
        const QByteArray line = from + ">APRS,TCPIP*," + element + "::DL0GP    :?SHOP{5";
        ASSERT_TRUE(heardAndDone(line, "::" + from + "   :Open 9-18{"))
            << d.err.right(2000).constData();
        ++answers;
    }
    // Headers a data line is made of: the packet is not read at all.
    for (const char *element : {"<UI Port=2>", "Port=2>:"})
        net.send(QByteArray("DL1NEZ>APRS,TCPIP*,") + element + "::DL0GP    :?SHOP{5");
    // Senders that are no callsigns: neither ack nor answer.
    const char *strangers[] = {"NOCALL", "N0CALL-1", "TOOLONGCAL", "TOOLONGCALL",
                               "%1%2%n", "\x1b[2J",  "AB"};
    for (const char *source : strangers) {
        SCOPED_TRACE(source);
        ASSERT_TRUE(heardAndDone(QByteArray(source) + ">APRS,TCPIP*::DL0GP    :?SHOP{5",
                                 "is not a callsign; neither acked nor answered"))
            << d.err.right(2000).constData();
    }
    // A callsign in lower case: ack and answer to the same form.
    ASSERT_TRUE(heardAndDone("dl1abc-1>APRS,TCPIP*::DL0GP    :?SHOP{6", ":DL1ABC-1 :Open 9-18{"))
        << d.err.right(2000).constData();
    // Control characters in a packet: escaped in the log, the line whole.
    ASSERT_TRUE(heardAndDone(QByteArray("DL2ESC>APRS,TCPIP*:>st\x1b[31mred\x07")
                                 + QByteArray(1, '\0') + "after\x9b",
                             "RX DL2ESC>APRS,TCPIP*:>st<0x1b>[31mred<0x07><0x00>after<0x9b>"))
        << d.err.right(2000).constData();
    // 5000 bytes without a line end, in pieces, then a query on the same
    // line: the tail is never read; the next line is.
    QByteArray longLine(5000, 'X');
    longLine += "DL1ABC>APRS,TCPIP*::DL0GP    :?SHOP{7\r\n";
    for (qsizetype i = 0; i < longLine.size(); i += 333) {
        net.sendRaw(longLine.mid(i, 333));
        waitFor([] { return false; }, 5);
    }
    ASSERT_TRUE(heardAndDone("DL1ABC>APRS,TCPIP*::DL0GP    :?SHOP{8", ":DL1ABC   :ack8"))
        << d.err.right(2000).constData();
    waitFor([] { return false; }, 300);

    const QList<QByteArray> toNet = packetLines(net.received());
    const QList<QByteArray> onAir = [&] {
        QList<QByteArray> l;
        for (const Packet &p : kissPackets(tnc.in))
            l << toTnc2(p);
        return l;
    }();
    // The radio hears the station's own beacons only.
    EXPECT_FALSE(onAir.isEmpty());
    for (const QByteArray &l : onAir)
        EXPECT_TRUE(l.contains(":;GUIDEPOST*") || l.contains(":;SHOP     *")) << l.constData();
    EXPECT_EQ(std::count_if(toNet.begin(), toNet.end(),
                            [](const QByteArray &l) {
                                return l.contains("::DL1NE") && l.contains(":Open 9-18{");
                            }),
              answers);
    for (const QByteArray &l : toNet) {
        EXPECT_FALSE(l.contains("::NOCALL") || l.contains("::N0CALL") || l.contains("::TOOLONGCA")
                     || l.contains("::%1") || l.contains("::\x1b") || l.contains("::AB "))
            << l.constData();
        EXPECT_FALSE(l.contains(":ack7")) << l.constData();
    }
    EXPECT_TRUE(toNet.contains("DL0GP>APZGDP,TCPIP*::DL1ABC-1 :ack6"))
        << net.received().constData();
    EXPECT_FALSE(net.received().contains("dl1abc")) << net.received().constData();
    // Nothing raw: every control character in stderr is the line end.
    for (const char c : d.err)
        EXPECT_TRUE(uchar(c) >= 0x20 || c == '\n') << int(c);
    EXPECT_EQ(d.err.count("dropped a line longer than"), 1) << d.err.right(2000).constData();
    EXPECT_EQ(d.terminate(), 0);
}

// Three servers at once, none of which lets a login converge by itself: one
// only sends comments, one answers for another callsign, one drops the link
// after every answer. Each is left and tried again with growing delays.
TEST(Unattended, AprsIsLoginsThatCannotConvergeAreRetriedWithGrowingDelays)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    const int loginWait = 1; // seconds ([APRS-IS] LOGINWAIT=)
    const int unitMs = 250; // of the reconnect delays ([PORTS] RECONNECT_MS=)
    AprsIsServer silent({}, false), other("# logresp DL9XX verified, server T2TEST\r\n", false),
        dropping("# logresp DL0GP verified, server T2TEST\r\n", true);
    silent.sendComments(500);
    TestDirs dirs[3];
    std::unique_ptr<Daemon> daemons[3];
    AprsIsServer *servers[] = {&silent, &other, &dropping};
    for (int i = 0; i < 3; ++i) {
        writeStation(dirs[i], {},
                     "LOGINWAIT=" + QByteArray::number(loginWait)
                         + "\r\n[PORTS]\r\nRECONNECT_MS=" + QByteArray::number(unitMs) + "\r\n");
        daemons[i] = std::make_unique<Daemon>();
        ASSERT_TRUE(daemons[i]->start(dirs[i], {servers[i]->description()}));
    }
    QElapsedTimer t;
    t.start();
    // The login times out after LOGINWAIT: the silent server, and the one
    // that answers for another callsign, see a second login; the one that
    // drops the link has seen three delays by then.
    ASSERT_TRUE(waitFor(
        [&] {
            return silent.connections().size() >= 2 && other.connections().size() >= 2
                   && dropping.connections().size() >= 4;
        },
        45000))
        << daemons[0]->err.constData() << daemons[1]->err.constData();
    const qint64 ms = t.elapsed();
    EXPECT_TRUE(daemons[0]->err.contains("no login reply from "
                                         + silent.description().mid(8).toLatin1() + " within "
                                         + QByteArray::number(loginWait) + " s"))
        << daemons[0]->err.constData();
    EXPECT_GE(silent.connections()[1] - silent.connections()[0], loginWait * 1000);

    // For another callsign: passed over, never logged in, nothing sent.
    EXPECT_TRUE(daemons[1]->err.contains("a login reply for DL9XX, not for DL0GP, passed over"))
        << daemons[1]->err.constData();
    EXPECT_FALSE(daemons[1]->err.contains("logged in to")) << daemons[1]->err.constData();
    EXPECT_TRUE(packetLines(other.received()).isEmpty()) << other.received().constData();

    // Dropped after every answer: delays of 1, 2, 4, 8, 16 units between
    // logins.
    const QList<qint64> &c = dropping.connections();
    EXPECT_LE(c.size(), 7) << ms << " ms";
    EXPECT_GE(c.size(), 4);
    // Each gap holds at least its delay (a coarse timer may be 5 % early);
    // what a login takes comes on top and varies far more than a unit under
    // emulation, so the gaps themselves need not grow one by one.
    for (qsizetype i = 1; i < c.size(); ++i)
        EXPECT_GE(c[i] - c[i - 1], (unitMs << (i - 1)) * 95 / 100) << i;
    for (const int units : {1, 2})
        EXPECT_TRUE(daemons[2]->err.contains(
            QStringLiteral("reconnecting in %1 ms").arg(units * unitMs).toLatin1()))
            << daemons[2]->err.constData();
    figure(QStringLiteral("APRS-IS logins in %1 ms: %2 to the server that drops after each answer, "
                          "%3 to the one that never answers")
               .arg(ms)
               .arg(c.size())
               .arg(silent.connections().size()));
    for (auto &d : daemons)
        EXPECT_EQ(d->terminate(), 0);
}

// Two first starts at once on the same empty folders: one runs, the other
// names it and exits 1, and the files the first wrote are whole.
TEST(Unattended, TwoFirstStartsAtOnceLeaveOneRunning)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    const int pairs = envCount("GP_START_PAIRS", 10);
    int failures = 0;
    for (int i = 0; i < pairs; ++i) {
        SCOPED_TRACE(i);
        TestDirs dirs;
        Daemon a, b;
        ASSERT_TRUE(a.start(dirs, {QStringLiteral("loopback")}));
        ASSERT_TRUE(b.start(dirs, {QStringLiteral("loopback")}));
        ASSERT_TRUE(waitFor([&] {
            return a.process.state() == QProcess::NotRunning
                   || b.process.state() == QProcess::NotRunning;
        })) << a.err.constData()
            << b.err.constData();
        Daemon &second = a.process.state() == QProcess::NotRunning ? a : b;
        Daemon &first = &second == &a ? b : a;
        second.ended();
        const bool ok = second.process.exitCode() == 1
                        && second.err.contains("in use by process "
                                               + QByteArray::number(first.process.processId()));
        failures += !ok;
        EXPECT_TRUE(ok) << second.err.constData();
        ASSERT_TRUE(waitFor([&] {
            return first.err.contains("TX DL0GP") || first.err.contains(";GUIDEPOST*");
        })) << first.err.constData();
        EXPECT_FALSE(first.err.contains("Cannot write")) << first.err.constData();
        EXPECT_EQ(first.terminate(), 0) << first.err.constData();
        EXPECT_TRUE(
            TestDirs::read(dirs.appDir() + QStringLiteral("/guidepost.ini")).endsWith("\r\n"));
        EXPECT_TRUE(QFile::exists(dirs.hostDir() + QStringLiteral("Guidepost.XTR")));
        EXPECT_EQ(QDir(dirs.appDir())
                      .entryList(QDir::Files | QDir::Hidden)
                      .filter(QStringLiteral(".tmp")),
                  QStringList());
    }
    figure(QStringLiteral("two first starts at once: %1 of %2 pairs with one running and the other "
                          "told and ended")
               .arg(pairs - failures)
               .arg(pairs));
}

// SIGKILL at any moment of a first start, the kills spread over the time a
// first start takes: the next start always leaves the program registered.
TEST(Unattended, FirstStartKilledAnywhereIsRegisteredByTheNext)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    const QByteArray wanted = "UI-Guidepost\r\n\""
                              + QFile::encodeName(QFileInfo(daemonPath).canonicalFilePath())
                              + "\"\r\nTrue\r\nTrue\r\n";
    // How long a first start takes, up to its first packet.
    qint64 startMs = 0;
    {
        TestDirs dirs;
        Daemon d;
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(d.start(dirs, {QStringLiteral("loopback")}));
        ASSERT_TRUE(waitFor([&] { return d.err.contains("Registered"); })) << d.err.constData();
        startMs = t.elapsed();
        EXPECT_EQ(d.terminate(), 0);
    }
    const int kills = envCount("GP_FIRST_START_KILLS", 40);
    int unregisteredAfterKill = 0, unregisteredAfterNext = 0, iniWithoutRegistration = 0;
    QRandomGenerator random(16);
    for (int i = 0; i < kills; ++i) {
        TestDirs dirs;
        const QString xtr = dirs.hostDir() + QStringLiteral("Guidepost.XTR");
        {
            Daemon d(false);
            ASSERT_TRUE(d.start(dirs, {QStringLiteral("loopback")}));
            ::usleep(useconds_t(random.bounded(int(startMs * 1000 * 3 / 2) + 1)));
            d.signal(SIGKILL);
            ASSERT_TRUE(d.ended());
        }
        const bool registered = TestDirs::read(xtr) == wanted;
        unregisteredAfterKill += !registered;
        iniWithoutRegistration
            += !registered && QFile::exists(dirs.appDir() + QStringLiteral("/guidepost.ini"));
        Daemon next(false);
        ASSERT_TRUE(next.start(dirs, {QStringLiteral("loopback")}));
        waitFor([&] {
            return next.err.contains(";GUIDEPOST*") || next.process.state() == QProcess::NotRunning;
        });
        EXPECT_EQ(next.terminate(), 0) << next.err.constData();
        const bool mended = TestDirs::read(xtr) == wanted;
        unregisteredAfterNext += !mended;
        EXPECT_TRUE(mended) << i << next.err.constData();
    }
    figure(QStringLiteral("%1 SIGKILLs 0-%2 ms into a first start (which takes %3 ms): %4 left no "
                          "registration, %5 of them with guidepost.ini written; unregistered after "
                          "the next start: %6")
               .arg(kills)
               .arg(startMs * 3 / 2)
               .arg(startMs)
               .arg(unregisteredAfterKill)
               .arg(iniWithoutRegistration)
               .arg(unregisteredAfterNext));
}

// A station folder on a tmpfs the test mounts, read-only, full but for a
// page or full to the last byte: the start says why it could not register
// (a folder that cannot take the folder's lock either ends that start); once
// the folder takes files again, the next start registers.
TEST(Unattended, RegistrationRefusedByTheStationFolderIsMadeByTheNextStart)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    enum class Refusal { ReadOnly, FullButAPage, Full };
    for (const Refusal refusal : {Refusal::ReadOnly, Refusal::FullButAPage, Refusal::Full}) {
        SCOPED_TRACE(int(refusal));
        const bool readOnly = refusal == Refusal::ReadOnly;
        const bool started = refusal == Refusal::FullButAPage;
        TestDirs dirs;
        writeStation(dirs, {});
        const QByteArray host = QFile::encodeName(dirs.hostDir());
        ASSERT_EQ(::mount("tmpfs", host.constData(), "tmpfs", 0, "size=1m"), 0)
            << std::strerror(errno);
        struct Unmount
        {
            QByteArray at;
            ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
        } unmount{host};
        TestDirs::write(dirs.hostDir() + QStringLiteral("uiview32.ini"), stationIni);
        const QString filler = dirs.hostDir() + QStringLiteral("filler");
        if (readOnly) {
            ASSERT_EQ(
                ::mount("tmpfs", host.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m"), 0);
        } else {
            QFile f(filler);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'f');
            while (f.write(block) == block.size() && f.flush()) { }
            // One page left: the folder's lock fits, the registration not.
            f.close();
            if (started) {
                ASSERT_TRUE(QFile::resize(filler, QFileInfo(filler).size() / 4096 * 4096 - 4096));
            }
        }
        const QString xtr = dirs.hostDir() + QStringLiteral("Guidepost.XTR");
        {
            Daemon d;
            ASSERT_TRUE(d.start(dirs, {QStringLiteral("loopback")}));
            const QByteArray why = readOnly  ? "no permission to create"
                                   : started ? "No space left on device"
                                             : "no space left on its file system";
            ASSERT_TRUE(waitFor([&] { return d.err.contains(why); })) << d.err.constData();
            EXPECT_EQ(d.terminate(), started ? 0 : 1) << d.err.constData();
            EXPECT_TRUE(d.err.contains(host)) << d.err.constData();
            EXPECT_FALSE(QFileInfo(xtr).size() > 0);
        }
        if (readOnly)
            ASSERT_EQ(::mount("tmpfs", host.constData(), "tmpfs", MS_REMOUNT, "size=1m"), 0);
        else
            QFile::remove(filler);
        Daemon d;
        ASSERT_TRUE(d.start(dirs, {QStringLiteral("loopback")}));
        ASSERT_TRUE(waitFor([&] { return d.err.contains("Registered"); })) << d.err.constData();
        EXPECT_EQ(d.terminate(), 0);
        EXPECT_TRUE(TestDirs::read(xtr).startsWith("UI-Guidepost\r\n"));
    }
}

// Dangling links in place of the files a first start writes: refused with a
// message; nothing appears where they point.
TEST(Unattended, DanglingLinksAreRefusedAndNothingIsMadeWhereTheyPoint)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    for (const char *name : {"uiview32.ini", "guidepost.ini", "Guidepost.XTR"}) {
        SCOPED_TRACE(name);
        TestDirs dirs;
        QDir().mkpath(dirs.hostDir());
        QTemporaryDir elsewhere;
        const QString target = elsewhere.path() + QStringLiteral("/missing");
        const QString file = QString::fromLatin1(name);
        const QString link = (file == QStringLiteral("guidepost.ini") ? dirs.appDir() + u'/'
                                                                      : dirs.hostDir())
                             + file;
        if (file != QStringLiteral("uiview32.ini"))
            TestDirs::write(dirs.hostDir() + QStringLiteral("uiview32.ini"), stationIni);
        ASSERT_TRUE(QFile::link(target, link));
        Daemon d;
        ASSERT_TRUE(d.start(dirs, {QStringLiteral("loopback")}));
        ASSERT_TRUE(
            waitFor([&] { return d.err.contains(name) && d.err.contains("does not exist"); }, 5000)
            || d.ended(0))
            << d.err.constData();
        d.terminate();
        EXPECT_TRUE(d.err.contains(QFile::encodeName(link))) << d.err.constData();
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << d.err.constData();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

// Info texts of 1 MB and 10 MB in the object file: cut at load and named;
// a query is answered with the cut text, and SIGTERM ends the run at once.
TEST(Unattended, HugeInfoTextsAreCutAtLoad)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    // Both sizes at once, each in folders of its own.
    const int sizes[] = {1 << 20, 10 << 20};
    TestDirs dirs[2];
    Daemon daemons[2];
    for (int i = 0; i < 2; ++i) {
        writeStation(dirs[i], "\"BIG\",\"" + QByteArray(sizes[i], 'w')
                                  + "\",\"5241.00N\",\"00230.00W\"\r\n"
                                    "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n");
        ASSERT_TRUE(daemons[i].start(dirs[i], {QStringLiteral("stdio")}));
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(sizes[i]);
        Daemon &d = daemons[i];
        ASSERT_TRUE(waitFor([&] { return d.err.contains(";GUIDEPOST*"); }))
            << d.err.right(2000).constData();
        EXPECT_TRUE(d.err.contains("BIG")) << d.err.right(2000).constData();
        EXPECT_TRUE(d.err.contains("cut to that length")) << d.err.right(2000).constData();
        d.process.write("DL1ABC>APRS::DL0GP    :?BIG{3\nDL2ABC>APRS::DL0GP    :?SHOP{4\n");
    }
    qint64 ticksBefore[2] = {};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(sizes[i]);
        Daemon &d = daemons[i];
        ASSERT_TRUE(waitFor([&] { return d.out.contains(":DL2ABC   :Open 9-18{"); }, 5000))
            << d.err.right(2000).constData();
        // The whole answer to ?BIG is no more than the 500 bytes kept.
        qsizetype answered = 0;
        for (const QByteArray &l : packetLines(d.out))
            if (l.contains("::DL1ABC   :w"))
                answered += l.count('w');
        EXPECT_GT(answered, 0);
        EXPECT_LE(answered, 500);
        EXPECT_LT(d.err.size(), 100'000);
        ticksBefore[i] = cpuTicks(d.process.processId());
    }
    // Answered, the stations are idle: no work left over from the text.
    waitFor([] { return false; }, 2000);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(sizes[i]);
        Daemon &d = daemons[i];
        const double cpu = double(cpuTicks(d.process.processId()) - ticksBefore[i])
                           / double(::sysconf(_SC_CLK_TCK)) / 2.0;
        EXPECT_LT(cpu, 0.2);
        figure(QStringLiteral("CPU in the 2 s after one query, with a %1 MB info text in the "
                              "object file: %2 %")
                   .arg(sizes[i] >> 20)
                   .arg(cpu * 100, 0, 'f', 1));
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(d.terminate(), 0);
        EXPECT_LT(t.elapsed(), 3000);
    }
}

// A flood of queries on standard input that never lets up (a writer that
// blocks on the full pipe, as a real peer does): SIGTERM starts the ending at
// once and the process exits.
TEST(Unattended, SigtermUnderAQueryFloodEndsAtOnce)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    TestDirs dirs;
    writeStation(dirs, "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n");
    Daemon d(false);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("guidepost.station.traffic.info=false"));
    d.process.setProcessEnvironment(env);
    d.process.setStandardOutputFile(QProcess::nullDevice());
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    d.process.setChildProcessModifier([r = in[0]] { ::dup2(r, 0); });
    ASSERT_TRUE(d.start(dirs, {QStringLiteral("stdio")}));
    ::close(in[0]);
    const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
    std::atomic<long> sent{0};
    std::thread writer([w = in[1], &sent] {
        for (long n = 0;; n += 500) {
            QByteArray batch;
            for (long i = n; i < n + 500; ++i)
                batch += 'Q'
                         + QByteArray::number(qlonglong(i % 60000), 36)
                               .toUpper()
                               .rightJustified(5, '0')
                         + ">APRS::DL0GP    :?SHOP{" + QByteArray::number(qlonglong(i % 90 + 1))
                         + '\n';
            for (qsizetype done = 0; done < batch.size();) {
                const ssize_t k = ::write(w, batch.constData() + done, size_t(batch.size() - done));
                if (k <= 0)
                    return;
                done += k;
            }
            sent = n + 500;
        }
    });
    // Well under way: tens of thousands of queries read, the pipe full again
    // at every moment.
    waitFor([&] { return sent >= 50'000; }, 3000);
    QElapsedTimer t;
    t.start();
    d.signal(SIGTERM);
    const bool ended = d.ended(20000);
    const qint64 exitMs = t.elapsed();
    if (!ended) { // the writer stops only once nobody reads
        d.process.kill();
        d.process.waitForFinished(5000);
    }
    ::close(in[1]);
    writer.join();
    std::signal(SIGPIPE, oldPipe);
    ASSERT_TRUE(ended) << d.err.right(2000).constData();
    EXPECT_EQ(d.process.exitCode(), 0) << d.err.right(2000).constData();
    EXPECT_LT(exitMs, 5000);
    figure(QStringLiteral("SIGTERM under a flood of %1 queries on standard input: exit after %2 ms")
               .arg(sent.load())
               .arg(exitMs));
}

// A KISS TNC that takes the connection and sends queries but never reads:
// the port reports it and drops its oldest output, and SIGTERM still ends
// the run at once, within the bounded wait, naming what was not delivered.
TEST(Unattended, TncThatNeverReadsNeitherBlocksNorHoldsTheEnding)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
    QByteArray queries;
    for (int i = 0; i < 12000; ++i)
        queries += kissOf(QByteArray('Q'
                                     + QByteArray::number(i, 36).toUpper().rightJustified(5, '0')
                                     + ">APRS::DL0GP    :?SHOP{" + QByteArray::number(i % 90 + 1))
                              .constData());
    std::atomic<bool> stop{false};
    std::thread tnc([&] {
        const int c = ::accept(listener, nullptr, nullptr);
        if (c < 0)
            return;
        for (qsizetype done = 0; done < queries.size() && !stop;) {
            const ssize_t n = ::send(c, queries.constData() + done, size_t(queries.size() - done),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                done += n;
            else
                ::usleep(1000);
        }
        while (!stop)
            ::usleep(10'000);
        ::close(c);
    });
    TestDirs dirs;
    writeStation(dirs, "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n",
                 "[PORTS]\r\nENDWAIT_MS=" + QByteArray::number(endingWaitMs) + "\r\n");
    Daemon d(false);
    ASSERT_TRUE(d.start(dirs, {QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(ntohs(a.sin_port))}));
    GrowingCount stuck("the far end does not read");
    const bool reported = waitFor([&] { return stuck.in(d.err) > 0; }, 30000);
    QElapsedTimer t;
    t.start();
    const qsizetype before = d.err.size();
    d.signal(SIGTERM);
    const bool started = waitFor([&] { return d.err.indexOf(";GUIDEPOST_", before) >= 0; }, 3000);
    const qint64 startMs = t.elapsed();
    const bool ended = d.ended(20000);
    const qint64 exitMs = t.elapsed();
    stop = true;
    tnc.join();
    ::close(listener);
    EXPECT_TRUE(reported) << d.err.right(2000).constData();
    ASSERT_TRUE(started) << d.err.mid(before).right(2000).constData();
    // At once, not after the stuck port's wait (1.7 s seen under
    // AddressSanitizer on a loaded machine).
    EXPECT_LT(startMs, 2500);
    ASSERT_TRUE(ended);
    EXPECT_EQ(d.process.exitCode(), 0);
    // The bounded wait, kept whole since the TNC never reads.
    const EndingWait w = endingWait(d.err, before);
    EXPECT_EQ(w.ports, QStringLiteral("1")) << d.err.mid(before).right(3000).constData();
    expectWholeBound(w);
    EXPECT_LT(exitMs, endingWaitMs + 5000);
    // The withdrawals went to the kernel's queue, never to the TNC: named.
    EXPECT_TRUE(d.err.indexOf("not delivered: DL0GP>APZGDP,WIDE1-1,WIDE2-1:;GUIDEPOST_", before)
                >= 0)
        << d.err.mid(before).right(3000).constData();
    figure(QStringLiteral("SIGTERM with a TNC that never reads: ending started after %1 ms, exit "
                          "after %2 ms")
               .arg(startMs)
               .arg(exitMs));
}

// A process killed between making its folder lock and writing its number
// into it leaves a lock that names nobody: the next start takes it over.
TEST(Unattended, LockThatNamesNoProcessIsTakenOver)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    for (const bool programFolder : {true, false}) {
        SCOPED_TRACE(programFolder ? "program folder" : "station folder");
        TestDirs dirs;
        writeStation(dirs, {});
        const QString lock = programFolder ? dirs.appDir() + QStringLiteral("/guidepost.lock")
                                           : dirs.hostDir() + QStringLiteral("station.lock");
        TestDirs::write(lock, {});
        Daemon d(false);
        ASSERT_TRUE(d.start(dirs, {QStringLiteral("loopback")}));
        ASSERT_TRUE(waitFor([&] { return d.err.contains(";GUIDEPOST*") || d.ended(0); }))
            << d.err.constData();
        EXPECT_TRUE(d.err.contains("Removed the lock " + QFile::encodeName(lock)
                                   + " that named no process"))
            << d.err.constData();
        EXPECT_EQ(d.terminate(), 0) << d.err.constData();
        EXPECT_FALSE(QFile::exists(lock));
    }
}

// A lock left on the per-user settings: the start says that it waits for it
// and why, then goes on once Qt finds it stale (its process is gone).
TEST(Unattended, StaleUserSettingsLockIsNamedInTheLog)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    TestDirs dirs;
    QDir().mkpath(dirs.configHome());
    const QString lock = dirs.configHome() + QStringLiteral("/Peak Systems.ini.lock");
    TestDirs::write(lock, "999999\nguidepostd\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    QProcess p;
    QByteArray err;
    QObject::connect(&p, &QProcess::readyReadStandardError,
                     [&] { err += p.readAllStandardError(); });
    // No station folder given: the one made is recorded in the per-user settings.
    p.start(daemonPath, {QStringLiteral("--dir"), dirs.appDir(), QStringLiteral("--port"),
                         QStringLiteral("loopback")});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return err.contains(";GUIDEPOST*"); }, 40000)) << err.constData();
    EXPECT_TRUE(err.contains("are locked by " + QFile::encodeName(lock) + " (process 999999"))
        << err.constData();
    EXPECT_TRUE(err.contains("the start waits until the lock is free or found stale"))
        << err.constData();
    ::kill(pid_t(p.processId()), SIGTERM);
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_TRUE(TestDirs::read(dirs.configHome() + QStringLiteral("/Peak Systems.ini"))
                    .contains("station"));
}

// ------------------------------------------------------------ round two
// Reloads of torn files, files that keep their owner, locks of other users,
// a log that does not wait for the event loop, ports that end together, and
// the windows that end on SIGTERM with a message box open.

namespace {

const QString windowsPath = QStringLiteral(GP_BINARY_DIR "/src/app/guidepost");
// The user the service runs as, for the cases that need one that is not root.
constexpr uid_t serviceUid = 65534;
constexpr gid_t serviceGid = 65534;

// Hands the folder and everything in it to the service's user.
bool giveToService(const QString &path)
{
    bool ok = ::chown(QFile::encodeName(path).constData(), serviceUid, serviceGid) == 0;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), serviceUid, serviceGid) == 0 && ok;
    return ok;
}

uid_t ownerOf(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

// The TNC2 line of a query from `from` to the station, as stdin takes it.
QByteArray query(const char *from, const char *text, int number)
{
    return QByteArray(from) + ">APRS,WIDE1-1::DL0GP    :" + text + '{' + QByteArray::number(number)
           + '\n';
}

// A TNC on loopback that sends queries without pause and never reads, so
// that what the station answers stays in the kernel's queues.
class DeafTnc
{
public:
    // sender: the first letter of the senders' calls, one for each TNC (a
    // query heard again from the same sender is not answered again).
    explicit DeafTnc(char sender)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
        QByteArray queries;
        for (int i = 0; i < 12000; ++i)
            queries += kissOf(
                QByteArray(sender + QByteArray::number(i, 36).toUpper().rightJustified(5, '0')
                           + ">APRS::DL0GP    :?SHOP{" + QByteArray::number(i % 90 + 1))
                    .constData());
        thread_ = std::thread([this, queries] {
            const int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0)
                return;
            for (qsizetype done = 0; done < queries.size() && !stop_;) {
                const ssize_t n = ::send(c, queries.constData() + done,
                                         size_t(queries.size() - done),
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    done += n;
                else
                    ::usleep(1000);
            }
            while (!stop_)
                ::usleep(10'000);
            ::close(c);
        });
    }
    ~DeafTnc()
    {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    QString description() const { return QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(port_); }

private:
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

// A reload (SIGHUP) of a file that is empty, cut short or lost its entries
// keeps what is in use and says which file and line; nothing that goes on
// the air changes. A whole file is taken again afterwards.
TEST(Unattended, ReloadOfATornFileKeepsWhatIsInUse)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    TestDirs dirs;
    const QByteArray objects = "\"BANK\",\"Open 9-16\",\"5241.10N\",\"00230.10W\"\r\n"
                               "\"CAFE\",\"Cake all day\",\"5241.20N\",\"00230.20W\"\r\n"
                               "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n";
    writeStation(dirs, objects);
    const QString ini = dirs.appDir() + QStringLiteral("/guidepost.ini");
    const QString obj = dirs.appDir() + QStringLiteral("/guidepost.obj");
    const QByteArray settings = "CALLSIGN=DL0GP\r\nINFO_OBJECT_CALL=GUIDEPOST\r\n"
                                "GUIDEPOST_LAT=5241.00N\r\nGUIDEPOST_LON=00230.00W\r\n"
                                "BROADCAST_ENABLED=TRUE\r\nINFO_OBJECT_TEXT=Msg ?INFO to "
                                "$CALLSIGN\r\n";
    TestDirs::write(ini, settings);
    Daemon d;
    ASSERT_TRUE(d.start(dirs, {QStringLiteral("stdio")}));
    ASSERT_TRUE(waitFor([&] { return d.out.contains(";GUIDEPOST*"); })) << d.err.constData();

    struct Case
    {
        const char *what;
        QString file;
        QByteArray bytes;
        QByteArray said; // in the warning, after the file's path
    };
    const Case cases[] = {
        {"empty settings", ini, "", " is empty"},
        {"settings cut to 20 bytes", ini, settings.left(20), " is cut short in line 2"},
        {"settings without their keys", ini, "AS_MILES=TRUE\r\n", " has lost CALLSIGN="},
        {"objects cut in the second line", obj, objects.left(60), " is cut short in line 2"},
        {"objects with a quote never closed", obj, objects.left(objects.size() - 4),
         " is cut short in line 3"},
        {"empty objects", obj, "", " is empty while 3 objects are in use"},
    };
    int number = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestDirs::write(c.file, c.bytes);
        const qsizetype err = d.err.size(), out = d.out.size();
        d.signal(SIGHUP);
        ASSERT_TRUE(waitFor([&] { return d.err.indexOf("objects again", err) >= 0; }))
            << d.err.mid(err).constData();
        const QByteArray warning = "Kept what was in use: The "
                                   + QByteArray(c.file == ini ? "settings" : "object") + " file "
                                   + QFile::encodeName(c.file) + c.said;
        EXPECT_GE(d.err.indexOf(warning, err), 0) << d.err.mid(err).constData();
        // The objects in use answer (a station each time: a query heard
        // again is not answered again); the service object stays as it was.
        const QByteArray from = "DL1AB" + QByteArray(1, char('A' + number));
        d.process.write(query(from.constData(), "?CAFE", number++));
        ASSERT_TRUE(waitFor([&] {
            return d.out.indexOf(":" + from + "   :Cake all day{", out) >= 0;
        })) << d.out.mid(out).constData();
        EXPECT_LT(d.out.indexOf("For Info", out), 0) << d.out.mid(out).constData();
        EXPECT_LT(d.out.indexOf("NOCALL", out), 0) << d.out.mid(out).constData();
        EXPECT_LT(d.out.indexOf("0000.00N", out), 0) << d.out.mid(out).constData();
        // Nothing read from it is written back.
        EXPECT_EQ(TestDirs::read(c.file), c.bytes);
        TestDirs::write(c.file, c.file == ini ? settings : objects);
    }

    // Whole files are read again as before: a new object answers.
    TestDirs::write(obj, objects + "\"DELI\",\"Sandwiches\",\"5241.30N\",\"00230.30W\"\r\n");
    const qsizetype out = d.out.size(), err = d.err.size();
    d.signal(SIGHUP);
    ASSERT_TRUE(waitFor([&] { return d.err.indexOf("objects again", err) >= 0; }));
    d.process.write(query("DL1ABZ", "?DELI", number++));
    EXPECT_TRUE(waitFor([&] { return d.out.indexOf(":DL1ABZ   :Sandwiches{", out) >= 0; }))
        << d.out.mid(out).constData() << d.err.right(2000).constData();
    EXPECT_EQ(d.terminate(), 0);
}

// A command run as root for the service (the only way into its 0750
// folder) leaves the service's files the service's: the service starts
// afterwards.
TEST(Unattended, RootCommandForTheServiceKeepsTheOwnerOfItsFiles)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a command for another user";
    TestDirs dirs;
    writeStation(dirs, "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n");
    const QString root = QFileInfo(dirs.appDir()).absolutePath();
    ASSERT_TRUE(giveToService(root));
    const QString station = dirs.hostDir() + QStringLiteral("uiview32.ini");
    ASSERT_EQ(::chmod(QFile::encodeName(station).constData(), 0600), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dirs.hostDir()).constData(), 0750), 0);

    QProcess set;
    set.setProcessEnvironment(dirs.processEnvironment());
    set.start(daemonPath,
              {QStringLiteral("--set-web-password"), QStringLiteral("--host-dir"), dirs.hostDir()});
    ASSERT_TRUE(set.waitForStarted());
    set.write("a long secret\n");
    set.closeWriteChannel();
    ASSERT_TRUE(set.waitForFinished(10000));
    ASSERT_EQ(set.exitCode(), 0) << set.readAllStandardError().constData();
    EXPECT_EQ(ownerOf(station), serviceUid);
    EXPECT_FALSE(TestDirs::read(station).contains("a long secret"));
    const QStringList left = QDir(dirs.hostDir()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &f : left)
        EXPECT_EQ(ownerOf(dirs.hostDir() + f), serviceUid) << f.toStdString();

    // The service, as its own user, reads the file and starts.
    Daemon d;
    d.process.setProcessEnvironment(dirs.processEnvironment());
    d.process.setChildProcessModifier([] {
        if (::setgid(serviceGid) != 0 || ::setuid(serviceUid) != 0)
            ::_exit(99);
    });
    ASSERT_TRUE(d.start(dirs, {QStringLiteral("loopback")}));
    EXPECT_TRUE(waitFor([&] { return d.err.contains(";GUIDEPOST*") || d.ended(0); }))
        << d.err.constData();
    EXPECT_EQ(d.terminate(), 0) << d.err.constData();
}

// A lock left by a root run that was killed, and an empty per-user settings
// lock left by a first start that was killed: the service's next start
// takes both over at once and says so.
TEST(Unattended, LocksLeftByKilledRunsOfAnyUserAreTakenOver)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to leave a lock of another user";
    TestDirs dirs;
    writeStation(dirs, {});
    QDir().mkpath(dirs.configHome());
    const QString settingsLock = dirs.configHome() + QStringLiteral("/Peak Systems.ini.lock");
    TestDirs::write(settingsLock, {});
    const QString root = QFileInfo(dirs.appDir()).absolutePath();
    ASSERT_TRUE(giveToService(root));
    // Root's lock, as a killed root run leaves it: its process is gone.
    const QString lock = dirs.appDir() + QStringLiteral("/guidepost.lock");
    TestDirs::write(lock, "999999\nguidepostd\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0644), 0);
    // The empty settings lock is older than a moment.
    const timespec old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(settingsLock).constData(), old, 0), 0);

    Daemon d;
    d.process.setProcessEnvironment(dirs.processEnvironment());
    d.process.setChildProcessModifier([] {
        if (::setgid(serviceGid) != 0 || ::setuid(serviceUid) != 0)
            ::_exit(99);
    });
    QElapsedTimer t;
    t.start();
    // No station folder given: the start records it in the per-user settings.
    QStringList args{QStringLiteral("--dir"), dirs.appDir(), QStringLiteral("--port"),
                     QStringLiteral("loopback")};
    d.process.start(daemonPath, args);
    ASSERT_TRUE(d.process.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return d.err.contains(";GUIDEPOST*") || d.ended(0); }, 40000))
        << d.err.constData();
    figure(QStringLiteral("start over a root lock and an empty settings lock: on the air after "
                          "%1 ms")
               .arg(t.elapsed()));
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_TRUE(d.err.contains("Took over the lock " + QFile::encodeName(lock)
                               + " of process 999999, which has ended (the file belonged to root)"))
        << d.err.constData();
    EXPECT_TRUE(d.err.contains("Removed the empty lock " + QFile::encodeName(settingsLock)))
        << d.err.constData();
    EXPECT_EQ(ownerOf(lock), serviceUid);
    EXPECT_EQ(d.terminate(), 0) << d.err.constData();
}

// Four TNCs that never read: the ending waits the one bound for all of
// them together, not one bound each; and the log lines written while the
// ending holds the event loop reach stderr at once, not at the exit.
TEST(Unattended, FourStuckPortsEndWithinOneBoundAndTheLogFlows)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    TestDirs dirs;
    writeStation(dirs, "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n",
                 "[PORTS]\r\nENDWAIT_MS=" + QByteArray::number(endingWaitMs) + "\r\n");
    DeafTnc tncs[4] = {DeafTnc('Q'), DeafTnc('R'), DeafTnc('S'), DeafTnc('T')};
    QStringList ports;
    for (const DeafTnc &t : tncs)
        ports << t.description();
    Daemon d(false);
    ASSERT_TRUE(d.start(dirs, ports));
    GrowingCount stuck("the far end does not read");
    ASSERT_TRUE(waitFor([&] { return stuck.in(d.err) >= 4; }, 60000))
        << stuck.in(d.err) << " ports stuck\n"
        << d.err.right(2000).constData();
    QElapsedTimer t;
    t.start();
    const qsizetype before = d.err.size();
    d.signal(SIGTERM);
    // The withdrawals are logged as they go out, while the ending waits.
    const bool logged = waitFor(
        [&] {
            return d.err.indexOf("port 4 TX DL0GP>APZGDP,WIDE1-1,WIDE2-1:;GUIDEPOST_", before) >= 0;
        },
        3000);
    const qint64 loggedMs = t.elapsed();
    const bool runningThen = d.process.state() != QProcess::NotRunning;
    ASSERT_TRUE(d.ended(30000));
    const qint64 exitMs = t.elapsed();
    EXPECT_TRUE(logged) << d.err.mid(before).right(3000).constData();
    EXPECT_TRUE(runningThen);
    EXPECT_EQ(d.process.exitCode(), 0);
    // The wait is a long step: it says that it starts and ends. The four
    // ports wait together, the whole bound (none of them reads) and one
    // bound only: ports that waited in turn would take a bound each.
    const EndingWait w = endingWait(d.err, before);
    EXPECT_EQ(w.ports, QStringLiteral("1, 2, 3, 4")) << d.err.mid(before).right(3000).constData();
    expectWholeBound(w);
    // Then the naming of every packet not delivered, some ten thousand
    // lines (a second, three under AddressSanitizer, more on a loaded
    // machine).
    EXPECT_LT(exitMs, endingWaitMs + 10000);
    // Each port names what it could not deliver.
    for (int port = 1; port <= 4; ++port)
        EXPECT_GE(d.err.indexOf(QStringLiteral("port %1").arg(port).toLatin1(), before), 0);
    EXPECT_GE(d.err.count("not delivered"), 4) << d.err.mid(before).right(3000).constData();
    figure(QStringLiteral("SIGTERM with four TNCs that never read: withdrawals in the log after "
                          "%1 ms, the ports' wait %2 ms of %3, exit after %4 ms")
               .arg(loggedMs)
               .arg(w.took)
               .arg(w.bound)
               .arg(exitMs));
}

// The windows end on SIGTERM while a start-up message box waits for an
// answer: the refusal of a second instance, and a warning of the start.
TEST(Unattended, WindowsEndOnSigtermWithAStartUpMessageBoxOpen)
{
    if (!QFileInfo::exists(daemonPath) || !QFileInfo::exists(windowsPath))
        GTEST_SKIP() << "guidepost or guidepostd is not built";
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refusal" : "warning");
        TestDirs dirs;
        // A huge info text is cut at load, and the start says so in a box.
        writeStation(dirs, refused
                               ? QByteArray("\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n")
                               : "\"SHOP\",\"" + QByteArray(2000, 'x')
                                     + "\",\"5241.00N\",\"00230.00W\"\r\n");
        Daemon holder(false);
        if (refused) {
            ASSERT_TRUE(holder.start(dirs, {QStringLiteral("loopback")}));
            ASSERT_TRUE(waitFor([&] { return holder.err.contains(";GUIDEPOST*"); }))
                << holder.err.constData();
        }
        QProcess w;
        QProcessEnvironment env = dirs.processEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        w.setProcessEnvironment(env);
        QByteArray err;
        QObject::connect(&w, &QProcess::readyReadStandardError,
                         [&] { err += w.readAllStandardError(); });
        w.start(windowsPath,
                {QStringLiteral("--dir"), dirs.appDir(), QStringLiteral("--host-dir"),
                 dirs.hostDir(), QStringLiteral("--port"), QStringLiteral("loopback")});
        ASSERT_TRUE(w.waitForStarted());
        // The box is up once the start has said why (and, for the warning,
        // has not gone on to the air).
        // The box is up once the start has said why, or has registered and
        // not gone on to the air (the box comes before the service object).
        const QByteArray shown = refused ? QByteArray("is in use by process")
                                         : QByteArray("Registered ");
        ASSERT_TRUE(waitFor([&] { return err.contains(shown); }, 10000)) << err.constData();
        QThread::msleep(500);
        ASSERT_EQ(w.state(), QProcess::Running) << err.constData();
        ASSERT_FALSE(err.contains(";GUIDEPOST*")) << err.constData();
        ::kill(pid_t(w.processId()), SIGTERM);
        EXPECT_TRUE(waitFor([&] { return w.state() == QProcess::NotRunning; }, 5000))
            << err.constData();
        if (w.state() != QProcess::NotRunning) {
            w.kill();
            w.waitForFinished();
        }
        EXPECT_EQ(w.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(w.exitCode(), refused ? 1 : 0) << err.constData();
        if (refused) {
            EXPECT_EQ(holder.terminate(), 0);
        }
    }
}

// Lines logged before a long step reach stderr while it holds the thread,
// in both formats (a terminal's, the journal's as under the service
// manager), in the order they were logged, and the traffic lines' own
// writer keeps its bound.
TEST(Unattended, LogLinesReachStderrWhileTheLoopIsHeld)
{
    for (const bool journal : {false, true}) {
        SCOPED_TRACE(journal ? "journal" : "terminal");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        env.remove(QStringLiteral("JOURNAL_STREAM"));
        if (journal)
            env.insert(QStringLiteral("JOURNAL_STREAM"), QStringLiteral("8:12345"));
        p.setProcessEnvironment(env);
        QByteArray err;
        QObject::connect(&p, &QProcess::readyReadStandardError,
                         [&] { err += p.readAllStandardError(); });
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(GP_LOG_HOLDER), {QStringLiteral("5000")});
        ASSERT_TRUE(p.waitForStarted());
        const bool out = waitFor([&] { return err.count('\n') >= 3; }, 2000);
        const qint64 ms = t.elapsed();
        EXPECT_TRUE(out) << err.constData();
        EXPECT_EQ(p.state(), QProcess::Running);
        const QList<QByteArray> lines = err.trimmed().split('\n');
        ASSERT_GE(lines.size(), 3) << err.constData();
        const QByteArray lead = journal ? "<6>" : "";
        EXPECT_TRUE(lines[0].contains(lead + "guidepost.station.traffic: port 1 RX DL1ABC>APRS"))
            << err.constData();
        EXPECT_TRUE(lines[1].contains(lead + "guidepost.station: a long step starts"))
            << err.constData();
        EXPECT_TRUE(lines[2].contains(lead + "guidepost.station.traffic: port 1 TX DL0GP>APRS"))
            << err.constData();
        figure(QStringLiteral("%1: three lines in stderr %2 ms after the start, the thread held")
                   .arg(journal ? QStringLiteral("journal") : QStringLiteral("terminal"))
                   .arg(ms));
        p.kill();
        p.waitForFinished();
    }
}
