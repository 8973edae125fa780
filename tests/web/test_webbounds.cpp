// guidepostd with its console attacked on loopback: floods of idle
// connections and of unfinished bodies, from one address and from many,
// under a low descriptor limit. Meanwhile a query on the stdio port is
// answered in time, the refusals are logged once, and the console serves
// again when the flood is gone.

#include "support/testdirs.h"
#include "web/webauth.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// GP_BINARY_DIR has to expand to a string literal, because it is joined to the path at compile
// time.
const QString daemonPath = QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd");

int connectFrom(const QByteArray &source, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source.constData(), &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // On Linux the send timeout also bounds connect(), so a server that stops accepting delays the
    // test by two seconds and does not hang it.
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Gives up quietly on an error or timeout, since the server may close a connection in the middle
// of a body. MSG_NOSIGNAL turns the SIGPIPE of a closed peer, which would end the test, into an
// error return.
void sendAll(int fd, const QByteArray &b)
{
    for (qsizetype off = 0; off < b.size();) {
        const ssize_t n = ::send(fd, b.constData() + off, size_t(b.size() - off), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        off += n;
    }
}

// What the server has said on fd so far (without waiting long).
QByteArray heard(int fd)
{
    QByteArray out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        // Nothing waiting, a closed connection and an error all end the reading alike.
        if (n <= 0)
            return out;
        out.append(buf, n);
    }
}

// A guidepostd in folders of its own, with its radio port on standard input and output and its log
// on standard error. A port of 0 after construction means that the console did not come up within
// 20 s.
class Daemon
{
public:
    explicit Daemon(int descriptorLimit)
    {
        TestDirs::write(dirs.appDir() + QStringLiteral("/guidepost.ini"), "CALLSIGN=DL0GP\r\n");
        TestDirs::write(dirs.appDir() + QStringLiteral("/guidepost.obj"),
                        "\"SHOP\",\"The Local Shop\",\"5241.00N\",\"00230.00W\"\r\n");
        TestDirs::write(dirs.hostDir() + QStringLiteral("uiview32.ini"),
                        "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W"
                        "\r\n\r\n[HTTP]\r\nPASSWORD="
                            // a hash of a small cost: every login checks it
                            + hashWebPassword(QStringLiteral("pw-12345678"), 1000).toLatin1()
                            + "\r\n");
        QProcessEnvironment env = dirs.processEnvironment();
        // Inherited rules could switch off log lines that the port search below and the test read.
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        p.setProcessEnvironment(env);
        // Runs in the child between fork and exec, so the limit holds for the daemon and not for
        // the test. The hard limit is set too, which keeps an unprivileged daemon from raising it
        // again.
        p.setChildProcessModifier([descriptorLimit] {
            const rlimit l{rlim_t(descriptorLimit), rlim_t(descriptorLimit)};
            setrlimit(RLIMIT_NOFILE, &l);
        });
        p.start(daemonPath, {QStringLiteral("--dir"), dirs.appDir(), QStringLiteral("--host-dir"),
                             dirs.hostDir(), QStringLiteral("--port"), QStringLiteral("stdio"),
                             QStringLiteral("--http"), QStringLiteral("127.0.0.1:0")});
        // The console is started on port 0, where the system picks a free one, so the real number
        // has to come from the log.
        const QRegularExpression re(QStringLiteral("Web console on http://127.0.0.1:(\\d+)/"));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && port == 0) {
            p.waitForReadyRead(50);
            err += p.readAllStandardError();
            if (const auto m = re.match(QString::fromUtf8(err)); m.hasMatch())
                port = quint16(m.captured(1).toUInt());
        }
    }
    ~Daemon()
    {
        ::kill(p.processId(), SIGTERM);
        p.waitForFinished(10000);
    }

    // Asks a query on the radio side; the milliseconds until its answer
    // (10000 when none came).
    double query(int n)
    {
        // The callsign is built from n so that the answers can be told apart: 1 gives M1AAT, 150
        // gives M0PAT, 900 gives M0MDT. Numbers repeat a callsign from 6760 on.
        const QByteArray from = "M" + QByteArray::number(n % 10) + char('A' + n / 10 % 26)
                                + char('A' + n / 260 % 26) + 'T';
        QElapsedTimer t;
        t.start();
        p.write(from + ">APRS,WIDE1-1::DL0GP    :?SHOP{" + QByteArray::number(n % 90 + 1) + "\n");
        QByteArray out;
        while (t.elapsed() < 10000) {
            p.waitForReadyRead(5);
            out += p.readAllStandardOutput();
            err += p.readAllStandardError();
            // An APRS addressee is padded to nine characters, so the answer to M1AAT holds
            // ":M1AAT" and four spaces.
            if (out.contains(":" + from.leftJustified(9, ' ')))
                return double(t.nsecsElapsed()) / 1e6;
        }
        return 10000;
    }
    QString log()
    {
        err += p.readAllStandardError();
        return QString::fromUtf8(err);
    }

    TestDirs dirs;
    QProcess p;
    QByteArray err;
    quint16 port = 0;
};

struct Flood
{
    std::vector<int> fds;
    // Closes the sockets also when an ASSERT leaves the test early. Descriptors closed elsewhere
    // must be taken out of fds first, as a reused number would otherwise be closed here.
    ~Flood()
    {
        for (int fd : fds)
            ::close(fd);
    }
};

} // namespace

TEST(WebBounds, FloodsAreRefusedWhileTheRadioAnswers)
{
    // Few descriptors, as under a unit's limit: the web keeps its reserve free.
    Daemon d(256);
    ASSERT_NE(d.port, 0) << d.log().toStdString();
    EXPECT_LT(d.query(1), 1000);

    // One address gets no more than its share.
    Flood one;
    int refusedFromOne = 0;
    for (int i = 0; i < 60; ++i)
        if (const int fd = connectFrom("127.0.0.1", d.port); fd >= 0)
            one.fds.push_back(fd);
    // A refused client is still accepted and then told 503, so the refusals show up in the replies
    // and need a moment to arrive.
    QThread::msleep(300);
    for (int fd : one.fds)
        refusedFromOne += heard(fd).startsWith("HTTP/1.1 503") ? 1 : 0;
    // With all 60 connected, 20 to 40 refusals mean that one address may hold 20 to 40
    // connections.
    EXPECT_GE(refusedFromOne, 20);
    EXPECT_LE(refusedFromOne, 40);

    // Many addresses, idle and with unfinished bodies, more than the
    // descriptors allow.
    Flood many;
    // Announces 1048576 bytes and sends 524288, so the server is left waiting for the other half.
    const QByteArray partial = "POST /api/objects/import HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Length: 1048576\r\n\r\n"
                               + QByteArray(512 * 1024, 'x');
    for (int i = 0; i < 300; ++i) {
        const QByteArray from = "127.0." + QByteArray::number(2 + i / 20) + '.'
                                + QByteArray::number(1 + i % 20);
        if (const int fd = connectFrom(from, d.port); fd >= 0) {
            if (i % 3 == 0)
                sendAll(fd, partial);
            many.fds.push_back(fd);
        }
        if (i % 50 == 0) {
            EXPECT_LT(d.query(100 + i), 1000) << "while connecting, at " << i;
        }
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_LT(d.query(500 + i), 1000) << "while the flood holds";
    const QString log = d.log();
    // This is the system's text for a process out of descriptors; the reserve must keep it from
    // being reached.
    EXPECT_FALSE(log.contains(QLatin1String("Too many open files"))) << log.toStdString();
    EXPECT_EQ(log.count(QLatin1String("refused or closed for too many connections from one")), 1)
        << log.toStdString();
    EXPECT_EQ(log.count(QLatin1String("refused or closed for few file descriptors left")), 1)
        << log.toStdString();

    // The flood gone, the console serves again, within 2.5 s: asked again
    // until it does.
    for (Flood *f : {&one, &many})
        for (int fd : std::exchange(f->fds, {}))
            ::close(fd);
    QElapsedTimer gone;
    gone.start();
    QByteArray answer;
    while (!answer.startsWith("HTTP/1.1 200") && gone.elapsed() < 2500) {
        const int fd = connectFrom("127.0.0.1", d.port);
        ASSERT_GE(fd, 0);
        sendAll(fd, "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        answer.clear();
        // Up to 50 looks of 5 ms, thus about 250 ms for a try. It ends at the blank line after the
        // headers, as the server may keep the connection open.
        for (int i = 0; i < 50 && !answer.contains("\r\n\r\n"); ++i) {
            QThread::msleep(5);
            answer += heard(fd);
        }
        ::close(fd);
    }
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.toStdString();
    EXPECT_LT(d.query(900), 1000) << d.log().right(3000).toStdString();
}
