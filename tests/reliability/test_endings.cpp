// guidepostd's ports from outside: an over-long input line is never read as
// a packet, signals end the run while the reader of standard output does
// not read, and every withdrawal reaches a slow TNC at the end.

#include "station/codec/ax25.h"
#include "station/codec/kiss.h"
#include "support/endingwait.h"
#include "support/testdirs.h"
#include "support/waitfor.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace guidepost;
using guidepost::test::TestDirs;
using guidepost::test::waitFor;

namespace {

// GP_GUIDEPOSTD runs the tests against another build of it (a sanitizer one).
const QString daemonPath = qEnvironmentVariable(
    "GP_GUIDEPOSTD", QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd"));

// portsExtra: lines of [PORTS].
void writeStation(const TestDirs &dirs, const QByteArray &objects,
                  const QByteArray &portsExtra = {})
{
    TestDirs::write(dirs.hostDir() + QStringLiteral("uiview32.ini"),
                    "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n"
                    "[PORTS]\r\n"
                        + portsExtra);
    TestDirs::write(dirs.appDir() + QStringLiteral("/guidepost.ini"),
                    "CALLSIGN=DL0GP\r\nINFO_OBJECT_CALL=GUIDEPOST\r\nBROADCAST_ENABLED=TRUE\r\n"
                    "INFO_OBJECT_TEXT=Msg ?INFO to $CALLSIGN for commands\r\n");
    TestDirs::write(dirs.appDir() + QStringLiteral("/guidepost.obj"), objects);
}

QStringList daemonArgs(const TestDirs &dirs, const QString &port)
{
    return {QStringLiteral("--dir"),  dirs.appDir(), QStringLiteral("--host-dir"), dirs.hostDir(),
            QStringLiteral("--port"), port};
}

// Six characters: a letter and five base-36 digits.
QByteArray callsignFor(char first, int n)
{
    return first + QByteArray::number(n, 36).toUpper().rightJustified(5, '0');
}

} // namespace

TEST(DaemonPorts, OverLongInputLineIsNeverReadAsAPacket)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    TestDirs dirs; // empty folders: the station starts as NOCALL
    QProcess p;
    p.start(daemonPath, daemonArgs(dirs, QStringLiteral("stdio")));
    ASSERT_TRUE(p.waitForStarted());
    // 8192 bytes without a line end, then a query on the same line; then
    // the same query on a line of its own.
    p.write(QByteArray(8192, 'X') + "DL1ABC>APRS::NOCALL   :?PING?{7\n" + QByteArray(6000, 'A')
            + "\nDL1ABC>APRS::NOCALL   :?PING?{8\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(20000)) << p.readAllStandardError().constData();
    const QByteArray out = p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    EXPECT_FALSE(out.contains("ack7")) << out.constData();
    EXPECT_FALSE(out.contains("AAAA")) << out.constData();
    EXPECT_EQ(out.count(":DL1ABC   :ack8"), 1) << out.constData() << err.constData();
    EXPECT_EQ(err.count("Input line longer than 4096 bytes dropped"), 2) << err.constData();
}

TEST(DaemonPorts, SignalsEndTheRunWhileStandardOutputIsNotRead)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    // Each signal ends the run at once; the reader then never reads (the
    // bounded wait ends and names the loss) or starts to read again (all
    // that waited arrives).
    const struct
    {
        int sig;
        bool readsAgain;
    } cases[] = {{SIGTERM, false}, {SIGINT, true}, {SIGHUP, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sig);
        TestDirs dirs;
        // The short wait at the end of the tests.
        writeStation(dirs, "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n",
                     "ENDWAIT_MS=" + QByteArray::number(guidepost::test::endingWaitMs) + "\r\n");
        // Standard output into a small pipe nobody reads.
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        ::fcntl(out[1], F_SETPIPE_SZ, 4096);
        QProcess p;
        p.setChildProcessModifier([w = out[1]] { ::dup2(w, 1); });
        QByteArray err;
        QObject::connect(&p, &QProcess::readyReadStandardError,
                         [&] { err += p.readAllStandardError(); });
        p.start(daemonPath, daemonArgs(dirs, QStringLiteral("stdio")));
        ASSERT_TRUE(p.waitForStarted());
        ::close(out[1]);
        QByteArray queries;
        for (int i = 0; i < 300; ++i)
            queries += callsignFor('Q', i) + ">APRS::DL0GP    :?SHOP{"
                       + QByteArray::number(i % 90 + 1) + '\n';
        p.write(queries);
        // Every query read and answered (an ack and a reply each), far more
        // than the pipe holds.
        ASSERT_TRUE(
            waitFor([&] { return err.count(" RX ") >= 300 && err.count(" TX ") >= 600; }, 15000))
            << err.constData();

        qsizetype before = err.size();
        QElapsedTimer t;
        t.start();
        if (c.sig == SIGHUP) {
            // SIGHUP reads the files again, acted on at once as well; a
            // SIGTERM then ends the run.
            ::kill(p.processId(), SIGHUP);
            ASSERT_TRUE(waitFor([&] { return err.indexOf("objects again", before) >= 0; }, 3000))
                << err.mid(before).constData();
            EXPECT_LT(t.elapsed(), 1000);
            before = err.size();
            t.restart();
            ::kill(p.processId(), SIGTERM);
        } else {
            ::kill(p.processId(), c.sig);
        }
        // The ending starts at once: the withdrawals are handed to the port.
        ASSERT_TRUE(waitFor([&] { return err.indexOf(";GUIDEPOST_", before) >= 0; }, 3000))
            << err.mid(before).constData();
        EXPECT_LT(t.elapsed(), 1000);
        QByteArray read;
        if (c.readsAgain) {
            ::fcntl(out[0], F_SETFL, O_NONBLOCK);
            char buf[4096];
            waitFor([&] {
                ssize_t n;
                while ((n = ::read(out[0], buf, sizeof buf)) > 0)
                    read.append(buf, n);
                return n == 0;
            });
        }
        ASSERT_TRUE(waitFor([&] { return p.state() == QProcess::NotRunning; }, 10000));
        EXPECT_EQ(p.exitCode(), 0);
        if (c.readsAgain) {
            EXPECT_FALSE(err.contains("not delivered")) << err.right(2000).constData();
            EXPECT_TRUE(read.contains(":;GUIDEPOST_")) << read.right(500).constData();
        } else {
            // The whole bound waited, then the loss named.
            const guidepost::test::EndingWait w = guidepost::test::endingWait(err, before);
            EXPECT_GE(w.took + 1, w.bound) << err.mid(before).right(2000).constData();
            EXPECT_GT(w.bound, guidepost::test::endingWaitMs / 2);
            EXPECT_LE(w.bound, guidepost::test::endingWaitMs);
            EXPECT_TRUE(err.contains("not delivered: DL0GP>APZGDP,WIDE1-1,WIDE2-1:;GUIDEPOST_"))
                << err.right(2000).constData();
        }
        ::close(out[0]);
    }
}

namespace {

// A KISS TNC on loopback that takes what it is sent slowly, through a small
// receive buffer, so that the station's output backs up into the process,
// and hears traffic all the while.
class SlowTnc
{
public:
    SlowTnc()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::listen(listener_, 1) != 0)
            return;
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SlowTnc()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }
    quint16 port() const { return port_; }

    // Accepts the station, sends `first`, then hears traffic for it all
    // the time (a frame each 10 ms) and reads at most 1 KB each 10 ms,
    // until the station closes the link.
    void run(QByteArray first, QByteArray traffic)
    {
        thread_ = std::thread([this, first, traffic] {
            const int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0)
                return;
            connected_ = true;
            for (qsizetype done = 0; done < first.size();) {
                const ssize_t n = ::send(c, first.constData() + done, size_t(first.size() - done),
                                         MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                done += n;
            }
            char buf[1024];
            while (!stop_) {
                (void)::send(c, traffic.constData(), size_t(traffic.size()),
                             MSG_DONTWAIT | MSG_NOSIGNAL);
                ::usleep(10'000);
                const ssize_t n = ::recv(c, buf, sizeof buf, MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                    break;
                if (n > 0) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    in_.append(buf, n);
                }
            }
            ::close(c);
            closed_ = true;
        });
    }
    QByteArray in() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return in_;
    }
    bool connected() const { return connected_; }
    bool closed() const { return closed_; }

private:
    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    QByteArray in_;
    std::atomic<bool> stop_{false}, connected_{false}, closed_{false};
};

QSet<QByteArray> objectNames(const QByteArray &kissBytes, char state)
{
    kiss::Decoder d;
    QSet<QByteArray> names;
    for (const kiss::Frame &f : d.feed(kissBytes))
        if (const auto p = ax25::decodeUiFrame(f.data))
            if (p->info.size() > 10 && p->info.at(0) == ';' && p->info.at(10) == state)
                names.insert(p->info.mid(1, 9).trimmed());
    return names;
}

} // namespace

TEST(DaemonPorts, EveryWithdrawalReachesASlowTncAtTheEnd)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    // GP_WITHDRAWALS objects (default 800, at most the store's 2001) are out
    // before the end.
    bool given = false;
    const int asked = qEnvironmentVariableIntValue("GP_WITHDRAWALS", &given);
    const int count = given && asked > 0 ? std::min(asked, 2001) : 800;
    TestDirs dirs;
    QByteArray objects, queries;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "OB" + QByteArray::number(i).rightJustified(4, '0');
        objects += '"' + name + "\",\"Object " + QByteArray::number(i)
                   + "\",\"5241.00N\",\"00230.00W\"\r\n";
        Packet q;
        q.source = QString::fromLatin1(callsignFor('Q', i));
        q.destination = QStringLiteral("APRS");
        q.info = ":DL0GP    :?" + name + '{' + QByteArray::number(i % 90 + 1);
        queries += kiss::encode(*ax25::encodeUiFrame(q));
    }
    writeStation(dirs, objects);

    SlowTnc tnc;
    ASSERT_NE(tnc.port(), 0);
    Packet heard;
    heard.source = QStringLiteral("DL2XYZ");
    heard.destination = QStringLiteral("APRS");
    heard.path = {QStringLiteral("WIDE1-1")};
    heard.info = "!5210.00N/00210.00W-heard all the time";
    tnc.run(queries, kiss::encode(*ax25::encodeUiFrame(heard)));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("guidepost.station.traffic.info=false"));
    p.setProcessEnvironment(env);
    QByteArray err;
    QObject::connect(&p, &QProcess::readyReadStandardError,
                     [&] { err += p.readAllStandardError(); });
    p.start(daemonPath, daemonArgs(dirs, QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(tnc.port())));
    ASSERT_TRUE(p.waitForStarted());
    // Every object is out (and read by the TNC) before the end.
    ASSERT_TRUE(waitFor([&] { return objectNames(tnc.in(), '*').size() == count + 1; }, 60000))
        << objectNames(tnc.in(), '*').size() << err.right(2000).constData();

    QElapsedTimer ending;
    ending.start();
    ::kill(p.processId(), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return p.state() == QProcess::NotRunning; }, 20000));
    const qint64 endedMs = ending.elapsed();
    EXPECT_EQ(p.exitCode(), 0);
    ASSERT_TRUE(waitFor([&] { return tnc.closed(); }, 20000));
    const QSet<QByteArray> withdrawn = objectNames(tnc.in(), '_');
    std::printf("[ figures  ] withdrawals at the TNC after SIGTERM: %d of %d pending (slow TNC, "
                "1 KB each 10 ms); exit %lld ms after the signal\n",
                int(withdrawn.size()), count + 1, static_cast<long long>(endedMs));
    EXPECT_EQ(withdrawn.size(), count + 1) << err.right(3000).constData();
    EXPECT_TRUE(withdrawn.contains("GUIDEPOST"));
    EXPECT_FALSE(err.contains("not delivered")) << err.right(3000).constData();
}
