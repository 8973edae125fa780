// The radio while the web console is attacked, measured from outside: a
// separate guidepostd with a password, --port stdio and --http on loopback.
// The bench asks a query on stdio every 50 ms (each from a new sender) and
// times the first line of its answer, while one attack after another runs
// from threads of its own on plain sockets:
//   idle      1000 connections that send nothing
//   partial   1000 connections that send 1 MiB - 1 of a 1 MiB body
//   slowloris 400 connections that send a byte of headers each second
//   logins    a stranger's wrong password every 0.1 s (the owner's logins
//             from another address counted meanwhile)
//   readers   100 live feeds that never read, with traffic flowing
//   pages     the heaviest pages read in a loop (on the history given)
// For each: radio p50/p99/max, the daemon's memory (RSS now and its peak)
// and its open descriptors. With --history N, a history of N packets is
// made (or taken from --cache FILE) first; its start-up time and page times
// are printed too.
//
//   web_attack [--seconds S] [--history N] [--cache FILE] [--only NAME]
//              [--daemon GUIDEPOSTD]

#include "benchfolders.h"
#include "history/history.h"
#include "web/webauth.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace guidepost;

namespace {

const QString password = QStringLiteral("bench-password-1");
quint16 webPort = 0;

double pct(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

int connectFrom(const char *source)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source, &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(webPort);
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

void sendAll(int fd, const QByteArray &b)
{
    qsizetype off = 0;
    while (off < b.size()) {
        const ssize_t n = ::send(fd, b.constData() + off, size_t(b.size() - off), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        off += n;
    }
}

// One request on a new connection; the whole answer, or what came.
QByteArray request(const QByteArray &text, const char *from = "127.0.0.1")
{
    const int fd = connectFrom(from);
    if (fd < 0)
        return {};
    sendAll(fd, text);
    QByteArray out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        out.append(buf, n);
        const qsizetype head = out.indexOf("\r\n\r\n");
        if (head > 0) {
            const QRegularExpression len(QStringLiteral("Content-Length: (\\d+)"),
                                         QRegularExpression::CaseInsensitiveOption);
            const auto m = len.match(QString::fromLatin1(out.left(head)));
            if (m.hasMatch() && out.size() >= head + 4 + m.captured(1).toLongLong())
                break;
        }
    }
    ::close(fd);
    return out;
}

QByteArray loginRequest(const QString &pw)
{
    const QByteArray body = "{\"password\":\"" + pw.toUtf8() + "\"}";
    return "POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "Content-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray cookieOf(const QByteArray &answer)
{
    const qsizetype at = answer.indexOf("gp_session=");
    return at < 0 ? QByteArray() : answer.mid(at, answer.indexOf(';', at) - at);
}

struct Daemon
{
    QProcess p;
    QByteArray out, err;
    qint64 pid = 0;

    long status(const char *key) const
    {
        QFile f(QStringLiteral("/proc/%1/status").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(key))
                return line.mid(qsizetype(strlen(key))).trimmed().split(' ').first().toLong();
        return 0;
    }
    int descriptors() const
    {
        return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                       .entryList(QDir::NoDotAndDotDot | QDir::System)
                       .size());
    }
};

// Asks a query every 50 ms while attack runs; returns the answer times in ms.
std::vector<double> radioWhile(Daemon &d, int seconds, int &next)
{
    std::vector<double> ms;
    QElapsedTimer all;
    all.start();
    while (all.elapsed() < seconds * 1000) {
        const QByteArray from = "G" + QByteArray::number(next % 10) + "Q"
                                + QByteArray::number(next / 10 % 1000) + "X";
        const QByteArray line = from + ">APRS,WIDE1-1::DL0GP    :?PLACE"
                                + QByteArray::number(35 + next % 1900) + "{"
                                + QByteArray::number(next % 99 + 1) + "\n";
        ++next;
        d.out.clear();
        QElapsedTimer t;
        t.start();
        d.p.write(line);
        bool answered = false;
        while (t.elapsed() < 5000) {
            d.p.waitForReadyRead(5);
            d.out += d.p.readAllStandardOutput();
            d.err += d.p.readAllStandardError();
            if (d.out.contains(":" + from.leftJustified(9, ' '))) {
                answered = true;
                break;
            }
        }
        ms.push_back(answered ? double(t.nsecsElapsed()) / 1e6 : 5000.0);
        // Ack what came, as a station would: unacked answers fill the
        // station's queue of messages waiting.
        QThread::msleep(20);
        d.out += d.p.readAllStandardOutput();
        for (const QByteArray &l : d.out.split('\n')) {
            const qsizetype brace = l.lastIndexOf('{');
            const qsizetype to = l.indexOf("::");
            if (brace < 0 || to < 0)
                continue;
            const QByteArray addressee = l.mid(to + 2, 9).trimmed();
            d.p.write(addressee + ">APRS,WIDE1-1::DL0GP    :ack" + l.mid(brace + 1).trimmed()
                      + "\n");
        }
        if (d.err.size() > 1 << 20)
            d.err.clear();
        QThread::msleep(50);
    }
    return ms;
}

void report(const char *name, const std::vector<double> &ms, Daemon &d, const QString &extra)
{
    std::printf("%-10s radio p50 %6.2f ms  p99 %6.2f ms  max %7.2f ms  (%zu queries)  RSS %5ld "
                "MB  peak %5ld MB  fds %4d  %s\n",
                name, pct(ms, 0.5), pct(ms, 0.99), pct(ms, 1.0), ms.size(),
                d.status("VmRSS:") / 1024, d.status("VmHWM:") / 1024, d.descriptors(),
                qPrintable(extra));
    if (pct(ms, 1.0) >= 5000)
        std::printf("unanswered; the log's end:\n%s\n", d.err.right(2000).constData());
    std::fflush(stdout);
}

void makeHistory(const QString &path, qint64 rows)
{
    History h;
    h.open(path, 3650, 0);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 span = 30LL * 86400'000;
    QElapsedTimer t;
    t.start();
    for (qint64 i = 0; i < rows; ++i) {
        PacketRecord r;
        r.time = QDateTime::fromMSecsSinceEpoch(now - span + i * span / rows, Qt::UTC);
        r.port = 1;
        r.transmitted = i % 50 == 0;
        // About 20 000 stations, a few much busier than the rest.
        const qint64 s = i % 3 == 0 ? i % 20 : (i * 7919) % 20000;
        r.source = QStringLiteral("G%1ST").arg(s);
        r.addressee = i % 11 == 0 ? QStringLiteral("G%1ST").arg((i * 31) % 20000) : QString();
        r.text = r.source
                 + QStringLiteral(">APRS,TCPIP*,qAC,T2SITE:=5130.%1N/00010.%2W-position "
                                  "report from the APRS-IS %3")
                       .arg(i % 100, 2, 10, QLatin1Char('0'))
                       .arg(i % 97, 2, 10, QLatin1Char('0'))
                       .arg(i);
        h.addPacket(r);
        if (i % 400 == 0) {
            QueryRecord q;
            q.time = r.time;
            q.sender = r.source;
            q.command = QStringLiteral("?PLACE%1").arg(i % 300);
            q.objects = {QStringLiteral("PLACE%1").arg(i % 300)};
            h.addQuery(q);
        }
        if (i % 1'000'000 == 0 && i)
            std::fprintf(stderr, "%lld rows, %.0f s\n", qlonglong(i), double(t.elapsed()) / 1000);
    }
    h.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int seconds = 10;
    qint64 historyRows = 0;
    QString cache, only;
    QString daemonPath = QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd");
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--seconds"))
            seconds = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--history"))
            historyRows = args.at(i + 1).toLongLong();
        else if (args.at(i) == QLatin1String("--cache"))
            cache = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--only"))
            only = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--daemon"))
            daemonPath = args.at(i + 1);
    }
    QTemporaryDir root;
    QString programFolder, stationFolder;
    if (!bench::writeBenchFolders(root.path(), &programFolder, &stationFolder))
        return 1;
    QFile ini(stationFolder + QStringLiteral("/uiview32.ini"));
    QFile::setPermissions(ini.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    ini.open(QIODevice::Append);
    ini.write("\r\n[HTTP]\r\nPASSWORD=" + hashWebPassword(password).toLatin1() + "\r\n");
    ini.close();
    const QString db = programFolder + QStringLiteral("/guidepost.db");
    if (historyRows > 0) {
        QElapsedTimer t;
        t.start();
        if (!cache.isEmpty() && QFile::exists(cache)) {
            QFile::copy(cache, db);
        } else {
            makeHistory(cache.isEmpty() ? db : cache, historyRows);
            if (!cache.isEmpty())
                QFile::copy(cache, db);
        }
        std::printf("history of %lld packets: %.1f MB, %.0f bytes a packet (made or copied in "
                    "%.0f s)\n",
                    qlonglong(historyRows), double(QFileInfo(db).size()) / 1e6,
                    double(QFileInfo(db).size()) / double(historyRows), double(t.elapsed()) / 1000);
    }

    Daemon d;
    QElapsedTimer startClock;
    startClock.start();
    d.p.start(daemonPath, {QStringLiteral("--dir"), programFolder, QStringLiteral("--host-dir"),
                           stationFolder, QStringLiteral("--port"), QStringLiteral("stdio"),
                           QStringLiteral("--http"), QStringLiteral("127.0.0.1:0")});
    d.p.waitForStarted();
    d.pid = d.p.processId();
    const QRegularExpression re(QStringLiteral("Web console on http://127.0.0.1:(\\d+)/"));
    while (startClock.elapsed() < 120000 && !re.match(QString::fromUtf8(d.err)).hasMatch()) {
        d.p.waitForReadyRead(20);
        d.err += d.p.readAllStandardError();
        d.out += d.p.readAllStandardOutput();
    }
    const auto m = re.match(QString::fromUtf8(d.err));
    if (!m.hasMatch()) {
        std::printf("guidepostd did not start: %s\n", d.err.constData());
        return 1;
    }
    webPort = quint16(m.captured(1).toUInt());
    const double webUpMs = double(startClock.elapsed());
    int next = 0;
    const std::vector<double> first = radioWhile(d, 1, next);
    std::printf("start-up: web console up after %.0f ms, first query answered %.0f ms after the "
                "start\n",
                webUpMs, double(startClock.elapsed()) - 1000 + first.front());

    const QByteArray cookie = cookieOf(request(loginRequest(password)));
    if (cookie.isEmpty()) {
        std::printf("no login: %s\n", d.err.right(400).constData());
        return 1;
    }
    auto get = [&cookie](const QByteArray &path) {
        return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\n\r\n";
    };

    if (historyRows > 0) {
        for (const char *path :
             {"/api/statistics", "/api/traffic?limit=200", "/api/traffic?call=G7ST&limit=200",
              "/api/traffic?call=G12345ST&limit=200", "/api/status"}) {
            std::vector<double> ms;
            qsizetype bytes = 0;
            for (int i = 0; i < 10; ++i) {
                QElapsedTimer t;
                t.start();
                bytes = request(get(path)).size();
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            std::printf("page %-40s p50 %7.1f ms  max %7.1f ms  %lld bytes\n", path, pct(ms, 0.5),
                        pct(ms, 1.0), qlonglong(bytes));
        }
    }

    report("quiet", radioWhile(d, seconds, next), d, QString());

    std::atomic<bool> stop{false};
    auto run = [&](const char *name, auto attack) {
        if (!only.isEmpty() && only != QLatin1String(name))
            return;
        stop = false;
        QString extra;
        std::thread t([&] { attack(extra); });
        QThread::msleep(500);
        const std::vector<double> ms = radioWhile(d, seconds, next);
        const long rss = d.status("VmRSS:");
        stop = true;
        t.join();
        report(name, ms, d, extra + QStringLiteral(" RSS under attack %1 MB").arg(rss / 1024));
        QThread::msleep(1500);
    };
    auto holdMany = [&](int n, const QByteArray &opening, const QByteArray &drip, QString &extra) {
        std::vector<int> fds;
        int refused = 0;
        for (int i = 0; i < n && !stop; ++i) {
            // Many sources: the per-address bound alone would stop one.
            char from[32];
            std::snprintf(from, sizeof from, "127.0.%d.%d", 1 + i / 250, 1 + i % 250);
            const int fd = connectFrom(from);
            if (fd < 0) {
                ++refused;
                continue;
            }
            sendAll(fd, opening);
            fds.push_back(fd);
        }
        while (!stop) {
            for (int fd : fds)
                if (!drip.isEmpty())
                    sendAll(fd, drip);
            for (int i = 0; i < 10 && !stop; ++i)
                QThread::msleep(100);
        }
        int closed = 0;
        for (int fd : fds) {
            char c;
            if (::recv(fd, &c, 1, MSG_DONTWAIT) == 0)
                ++closed;
            ::close(fd);
        }
        extra = QStringLiteral("(%1 opened, %2 refused at connect, %3 closed by the server)")
                    .arg(fds.size())
                    .arg(refused)
                    .arg(closed);
    };
    run("idle", [&](QString &extra) { holdMany(1000, QByteArray(), QByteArray(), extra); });
    run("partial", [&](QString &extra) {
        const QByteArray body(1024 * 1024 - 1, 'x');
        holdMany(1000,
                 "POST /api/objects/import HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                 "1048576\r\n\r\n"
                     + body,
                 QByteArray(), extra);
    });
    run("slowloris",
        [&](QString &extra) { holdMany(400, "GET /api/status HTTP/1.1\r\n", "X", extra); });
    run("logins", [&](QString &extra) {
        int owner = 0, tries = 0;
        QElapsedTimer t;
        t.start();
        qint64 lastOwner = 0;
        while (!stop) {
            request(loginRequest(QStringLiteral("wrong")), "127.0.0.99");
            if (t.elapsed() - lastOwner >= 1000) {
                lastOwner = t.elapsed();
                ++tries;
                owner += request(loginRequest(password), "127.0.0.1").startsWith("HTTP/1.1 200")
                             ? 1
                             : 0;
            }
            QThread::msleep(100);
        }
        extra = QStringLiteral("(owner logged in %1 of %2 tries)").arg(owner).arg(tries);
    });
    run("readers", [&](QString &extra) {
        std::vector<int> fds;
        for (int i = 0; i < 100; ++i) {
            const int fd = connectFrom("127.0.0.1");
            if (fd < 0)
                continue;
            int small = 4096;
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            sendAll(fd, "GET /api/traffic/live HTTP/1.1\r\nHost: 127.0.0.1:"
                            + QByteArray::number(webPort)
                            + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                              "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nCookie: "
                            + cookie + "\r\n\r\n");
            fds.push_back(fd);
        }
        while (!stop)
            QThread::msleep(100);
        for (int fd : fds)
            ::close(fd);
        extra = QStringLiteral("(%1 readers that never read)").arg(fds.size());
    });
    run("pages", [&](QString &extra) {
        int n = 0;
        double worst = 0;
        while (!stop) {
            for (const char *path : {"/api/statistics", "/api/traffic?call=G7ST&limit=1000"}) {
                QElapsedTimer t;
                t.start();
                request(get(path));
                worst = std::max(worst, double(t.nsecsElapsed()) / 1e6);
                ++n;
            }
        }
        extra = QStringLiteral("(%1 pages read, the slowest %2 ms)").arg(n).arg(worst, 0, 'f', 0);
    });
    d.p.closeWriteChannel();
    d.p.terminate();
    d.p.waitForFinished(20000);
    return 0;
}
