// The web console and the history under load, measured as a user meets them:
//  1. guidepostd with 2001 info objects, its pages read by a client of ours
//     over loopback (p50/p99 per endpoint, /health beside them as the peer);
//  2. the history keeping up with 200 packets a second with the live feed
//     open (in-process: the packets written, the feed's messages, the timer
//     lateness, the CPU used);
//  3. the database after a stretch of that traffic: bytes per packet, the
//     size after 30 days, and the time of the hourly prune.
// Usage: web_bench [--seconds N] [--hours H]

#include "history/history.h"
#include "support/testdirs.h"
#include "support/waitfor.h"
#include "webfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
           + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QByteArray objectFile(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        const double lat = -60 + (i * 7919 % 12000) / 100.0;
        const double lon = -170 + (i * 104729 % 34000) / 100.0;
        const int latD = int(std::abs(lat)), lonD = int(std::abs(lon));
        out += QStringLiteral(
                   "\"C%1\",\"Info text number %1 for the bench\",\"%2%3%4\",\"%5%6%7\"\r\n")
                   .arg(i)
                   .arg(latD, 2, 10, QLatin1Char('0'))
                   .arg((std::abs(lat) - latD) * 60, 5, 'f', 2, QLatin1Char('0'))
                   .arg(lat < 0 ? u'S' : u'N')
                   .arg(lonD, 3, 10, QLatin1Char('0'))
                   .arg((std::abs(lon) - lonD) * 60, 5, 'f', 2, QLatin1Char('0'))
                   .arg(lon < 0 ? u'W' : u'E')
                   .toLatin1();
    }
    return out;
}

void pagesFromOutside()
{
    TestDirs dirs;
    TestDirs::write(dirs.appDir() + QStringLiteral("/guidepost.obj"), objectFile(2001));
    TestDirs::write(dirs.hostDir() + QStringLiteral("uiview32.ini"),
                    "[STATION]\r\nCALLSIGN=NOCALL\r\n\r\n[HTTP]\r\nPUBLIC=TRUE\r\n");
    QProcess daemon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    env.remove(QStringLiteral("JOURNAL_STREAM"));
    daemon.setProcessEnvironment(env);
    daemon.start(QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd"),
                 {QStringLiteral("--dir"), dirs.appDir(), QStringLiteral("--host-dir"),
                  dirs.hostDir(), QStringLiteral("--http"), QStringLiteral("127.0.0.1:0")});
    QByteArray err;
    const QRegularExpression re(QStringLiteral("Web console on http://127.0.0.1:(\\d+)/"));
    QRegularExpressionMatch m;
    waitFor(
        [&] {
            daemon.waitForReadyRead(50);
            err += daemon.readAllStandardError();
            m = re.match(QString::fromUtf8(err));
            return m.hasMatch();
        },
        20000);
    if (!m.hasMatch()) {
        std::printf("guidepostd did not start: %s\n", err.constData());
        return;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m.captured(1));
    QNetworkAccessManager net;
    auto fetch = [&](const QString &path) {
        QElapsedTimer t;
        t.start();
        QNetworkReply *r = net.get(QNetworkRequest(QUrl(base + path)));
        while (!r->isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const qsizetype bytes = r->readAll().size();
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r->deleteLater();
        return std::make_tuple(ms, bytes, status);
    };
    const QStringList paths = {QStringLiteral("/health"), QStringLiteral("/api/status"),
                               QStringLiteral("/metrics"), QStringLiteral("/api/objects"),
                               QStringLiteral("/api/map?w=2048&h=1024")};
    std::printf("\n1. Pages of guidepostd with 2001 objects, read over loopback (1000 each, "
                "interleaved)\n");
    std::printf("%-24s %8s %8s %8s %10s\n", "endpoint", "p50 ms", "p99 ms", "max ms", "bytes");
    std::map<QString, std::vector<double>> times;
    std::map<QString, qsizetype> sizes;
    for (int round = 0; round < 1050; ++round)
        for (const QString &p : paths) {
            const auto [ms, bytes, status] = fetch(p);
            if (status != 200)
                std::printf("%s: HTTP %d\n", qPrintable(p), status);
            if (round >= 50) // warm-up left out
                times[p].push_back(ms);
            sizes[p] = bytes;
        }
    const double peer = percentile(times[QStringLiteral("/health")], 0.5);
    for (const QString &p : paths)
        std::printf("%-24s %8.2f %8.2f %8.2f %10lld   (p50 %.1fx /health)\n", qPrintable(p),
                    percentile(times[p], 0.5), percentile(times[p], 0.99),
                    percentile(times[p], 1.0), qlonglong(sizes[p]),
                    percentile(times[p], 0.5) / peer);
    daemon.terminate();
    daemon.waitForFinished(10000);
}

void historyUnderLoad(int seconds)
{
    WebFixture web("PUBLIC=TRUE\r\n");
    QWebSocket live;
    int feed = 0;
    QObject::connect(&live, &QWebSocket::textMessageReceived, [&feed](const QString &) { ++feed; });
    live.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/traffic/live").arg(web.port())));
    waitFor([&] { return live.state() == QAbstractSocket::ConnectedState; });

    const int rate = 200;
    const int total = rate * seconds;
    int sent = 0;
    double worstLateMs = 0;
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = cpuSeconds();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Packets due by now; a late tick shows as lateness, then catches up.
        const qint64 due = std::min<qint64>(total, clock.elapsed() * rate / 1000);
        worstLateMs = std::max(worstLateMs, double(due - sent) * 1000.0 / rate);
        for (; sent < due; ++sent)
            web.hear(QStringLiteral("G%1ABC>APRS,WIDE1-1:=5130.00N/00010.00W-position report %2")
                         .arg(sent % 500)
                         .arg(sent)
                         .toLatin1());
    });
    tick.start();
    waitFor([&] { return sent >= total; }, seconds * 1000 + 30000);
    tick.stop();
    waitFor([&] { return feed >= total; }, 10000);
    const double wall = double(clock.elapsed()) / 1000.0;
    const double cpu = cpuSeconds() - cpu0;
    History *h = web.console->history();
    const qint64 rows = h->packetCount();
    std::printf("\n2. History at %d packets/s for %d s with the live feed open (in-process)\n",
                rate, seconds);
    std::printf("packets heard %d, in the database %lld, on the live feed %d\n", total,
                qlonglong(rows), feed);
    std::printf("CPU %.2f s in %.2f s (%.0f%% of a core, station and web console together), "
                "worst lateness of the feeding timer %.1f ms, database errors %llu\n",
                cpu, wall, 100.0 * cpu / wall, worstLateMs, qulonglong(h->errorCount()));
}

void databaseAfterDays(int hours)
{
    TestDirs dirs;
    const QString path = dirs.appDir() + QStringLiteral("/guidepost.db");
    History h;
    h.open(path, 30);
    const int rate = 200;
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600LL * hours);
    QElapsedTimer t;
    t.start();
    const qint64 rows = qint64(rate) * 3600 * hours;
    for (qint64 i = 0; i < rows; ++i) {
        PacketRecord r;
        r.time = start.addMSecs(i * 1000 / rate);
        r.port = 1;
        r.transmitted = i % 5 == 0;
        r.source = QStringLiteral("G%1ABC").arg(i % 500);
        r.addressee = i % 7 == 0 ? QStringLiteral("NOCALL") : QString();
        r.text = r.source
                 + QStringLiteral(">APRS,WIDE1-1,WIDE2-1:=5130.00N/00010.00W-position report %1")
                       .arg(i);
        h.addPacket(r);
    }
    h.flush();
    const double insertS = double(t.elapsed()) / 1000.0;
    // Checkpoint so the file's size is the data's.
    {
        QSqlQuery q(QSqlDatabase::database(h.connectionName()));
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const qint64 bytes = QFileInfo(path).size();
    const double perRow = double(bytes) / double(rows);
    // The hourly prune in steady state deletes the oldest hour, in chunks
    // between events: the whole and the longest chunk.
    const qint64 before = start.addSecs(3600).toMSecsSinceEpoch();
    t.restart();
    int pruned = 0;
    double worstChunkMs = 0;
    for (;;) {
        QElapsedTimer c;
        c.start();
        const int n = h.pruneStep(before, History::pruneChunk);
        worstChunkMs = std::max(worstChunkMs, double(c.nsecsElapsed()) / 1e6);
        if (n <= 0)
            break;
        pruned += n;
    }
    const double pruneMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("\n3. Database after %d h of %d packets/s (%lld rows)\n", hours, rate,
                qlonglong(rows));
    std::printf("written at %.0f rows/s, %.1f MB, %.0f bytes a packet; 30 days of this: %.1f GB\n",
                double(rows) / insertS, double(bytes) / 1e6, perRow,
                perRow * rate * 86400.0 * 30 / 1e9);
    std::printf("hourly prune of the oldest hour (%d rows): %.0f ms in all, the longest chunk "
                "of %d rows %.1f ms\n",
                pruned, pruneMs, History::pruneChunk, worstChunkMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\nqt.*=false"));
    int seconds = 10, hours = 1;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--seconds"))
            seconds = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--hours"))
            hours = args.at(i + 1).toInt();
    }
    pagesFromOutside();
    historyUnderLoad(std::max(1, seconds));
    databaseAfterDays(std::max(1, hours));
    return 0;
}
