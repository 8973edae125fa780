// Load: guidepostd on a KISS TCP link of the test's own hears 200 packets a
// second for a minute, most of them other traffic, some queries to it and
// some overheard queries to other stations. Every query is answered exactly
// once, announcements keep to one a minute, memory stays flat. Then the
// withdrawal list is driven past its places in the service itself.

#include "service/infoservice.h"
#include "station/codec/ax25.h"
#include "station/codec/kiss.h"
#include "support/recordinghost.h"
#include "support/testdirs.h"
#include "support/waitfor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace guidepost;
using guidepost::test::TestDirs;

#if defined(__SANITIZE_ADDRESS__)
#define GP_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GP_UNDER_ASAN 1
#endif
#endif

using guidepost::test::waitFor;

namespace {

// kB from /proc/PID/status.
qint64 statusKb(qint64 pid, const char *key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

QByteArray frameOf(const QString &source, const QByteArray &info)
{
    Packet p;
    p.source = source;
    p.destination = QStringLiteral("APRS");
    p.path = {QStringLiteral("WIDE1-1")};
    p.info = info;
    return kiss::encode(*ax25::encodeUiFrame(p));
}

// Six characters: a letter and five base-36 digits.
QString callsignFor(QChar first, int n)
{
    QString digits = QString::number(n, 36).toUpper().rightJustified(5, QLatin1Char('0'));
    return first + digits;
}

} // namespace

// 15 s in the default suite; the soak run sets GP_LOAD_SECONDS=60.
TEST(Load, TwoHundredPacketsASecond)
{
    const int asked = qEnvironmentVariableIntValue("GP_LOAD_SECONDS");
    const int seconds = asked > 0 ? std::min(asked, 3600) : 15;
    constexpr int perTick = 10; // every 50 ms
    constexpr int ticksPerSecond = 20;
    TestDirs dirs;
    TestDirs::write(dirs.hostDir() + QStringLiteral("uiview32.ini"),
                    "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n");
    TestDirs::write(dirs.appDir() + QStringLiteral("/guidepost.ini"),
                    "CALLSIGN=DL0GP\r\nBROADCAST_ENABLED=TRUE\r\n");
    TestDirs::write(dirs.appDir() + QStringLiteral("/guidepost.obj"),
                    "\"SHOP\",\"The Local Shop\",\"5241.00N\",\"00230.00W\"\r\n"
                    "\"BANK\",\"Open 9 to 5\",\"5241.50N\",\"00230.50W\"\r\n");

    QTcpServer tnc;
    ASSERT_TRUE(tnc.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *link = nullptr;
    kiss::Decoder decoder;
    QHash<QString, int> replies; // sender -> replies with the info text
    QHash<QString, int> acks; // sender -> acks of its query
    QList<qint64> announcements; // ms since the start
    QSet<QString> announced;
    QElapsedTimer clock;
    int framesIn = 0;
    QObject::connect(&tnc, &QTcpServer::newConnection, [&] {
        link = tnc.nextPendingConnection();
        QObject::connect(link, &QTcpSocket::readyRead, [&] {
            for (const kiss::Frame &f : decoder.feed(link->readAll())) {
                const auto p = ax25::decodeUiFrame(f.data);
                if (!p || !p->info.startsWith(':'))
                    continue;
                ++framesIn;
                const QString to = QString::fromLatin1(p->info.mid(1, 9)).trimmed();
                const QByteArray text = p->info.mid(11);
                if (text.startsWith("ack")) {
                    ++acks[to];
                } else if (text.startsWith("Msg ?SHOP For Info")) {
                    // A copy sent again before the ack arrived is the same announcement.
                    const QString key = to + QString::fromLatin1(text);
                    if (!announced.contains(key)) {
                        announced.insert(key);
                        announcements << clock.elapsed();
                    }
                    if (const qsizetype brace = text.indexOf('{'); brace >= 0)
                        link->write(frameOf(to, ":DL0GP    :ack" + text.mid(brace + 1)));
                } else if (text.startsWith("The Local Shop{") || text.startsWith("Open 9 to 5{")) {
                    ++replies[to];
                    // The asker acknowledges, as a real station does.
                    link->write(frameOf(to, ":DL0GP    :ack" + text.mid(text.indexOf('{') + 1)));
                }
            }
        });
    });

    QProcess daemon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dirs.configHome());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dirs.dataHome());
    // One log line per packet would be the heaviest part of the run.
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("guidepost.station.traffic.info=false"));
    daemon.setProcessEnvironment(env);
    QByteArray log;
    QObject::connect(&daemon, &QProcess::readyReadStandardError,
                     [&] { log += daemon.readAllStandardError(); });
    daemon.start(QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd"),
                 {"--dir", dirs.appDir(), "--host-dir", dirs.hostDir(), "--port",
                  QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(tnc.serverPort())});
    ASSERT_TRUE(daemon.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return link != nullptr && log.contains("): connected to"); }, 15000))
        << log.constData();

    // Each second: 2 queries to us (each from a new station), 4 queries to
    // other stations that we overhear, 194 position reports of 500 stations.
    int tick = 0;
    int queries = 0, overheard = 0, others = 0;
    QStringList askers;
    qint64 rssAtStart = -1, hwmAtStart = -1;
    QTimer sender;
    sender.setInterval(1000 / ticksPerSecond);
    QObject::connect(&sender, &QTimer::timeout, [&] {
        QByteArray burst;
        for (int k = 0; k < perTick; ++k) {
            const int slot = (tick % ticksPerSecond) * perTick + k; // 0..199 within the second
            if (slot == 0 || slot == 100) {
                const QString asker = callsignFor(QLatin1Char('Q'), queries);
                const QByteArray what = queries % 2 ? "?BANK" : "?SHOP";
                burst += frameOf(asker,
                                 ":DL0GP    :" + what + '{' + QByteArray::number(queries % 90 + 1));
                askers << asker;
                ++queries;
            } else if (slot % 50 == 25) {
                burst += frameOf(callsignFor(QLatin1Char('O'), overheard),
                                 ":OTHER    :?SHOP{" + QByteArray::number(overheard % 90 + 1));
                ++overheard;
            } else {
                const int station = others % 500;
                burst += frameOf(callsignFor(QLatin1Char('P'), station),
                                 "!52" + QByteArray::number(10 + others % 50) + ".00N/002"
                                     + QByteArray::number(10 + others % 49) + ".00W-report "
                                     + QByteArray::number(others));
                ++others;
            }
        }
        link->write(burst);
        ++tick;
        if (tick == 5 * ticksPerSecond) {
            rssAtStart = statusKb(daemon.processId(), "VmRSS:");
            hwmAtStart = statusKb(daemon.processId(), "VmHWM:");
        }
        if (tick == seconds * ticksPerSecond)
            sender.stop();
    });
    clock.start();
    sender.start();
    ASSERT_TRUE(waitFor([&] { return !sender.isActive(); }, (seconds + 30) * 1000));
    const double sentFor = clock.elapsed() / 1000.0;
    // The last queries get their answers.
    waitFor([&] { return replies.size() == askers.size(); }, 10000);
    const qint64 rssAtEnd = statusKb(daemon.processId(), "VmRSS:");
    const qint64 hwmAtEnd = statusKb(daemon.processId(), "VmHWM:");

    daemon.terminate();
    ASSERT_TRUE(daemon.waitForFinished(15000));
    EXPECT_EQ(daemon.exitCode(), 0) << log.right(2000).constData();

    std::printf("[ figures  ] %d packets in %.1f s (%d queries, %d overheard, %d others); "
                "%d messages back; %lld announcements\n",
                queries + overheard + others, sentFor, queries, overheard, others, framesIn,
                qlonglong(announcements.size()));
    std::printf("[ figures  ] guidepostd VmRSS %lld -> %lld kB, VmHWM %lld -> %lld kB\n",
                qlonglong(rssAtStart), qlonglong(rssAtEnd), qlonglong(hwmAtStart),
                qlonglong(hwmAtEnd));
    QStringList at;
    for (qint64 ms : std::as_const(announcements))
        at << QString::number(ms / 1000.0, 'f', 1);
    std::printf("[ figures  ] announcements at %s s\n", qPrintable(at.join(QStringLiteral(", "))));
    RecordProperty("rss_start_kb", int(rssAtStart));
    RecordProperty("rss_end_kb", int(rssAtEnd));

    EXPECT_EQ(queries + overheard + others, seconds * 200);
    EXPECT_EQ(queries, seconds * 2);
    for (const QString &a : std::as_const(askers)) {
        EXPECT_EQ(replies.value(a), 1) << a.toStdString();
        EXPECT_EQ(acks.value(a), 1) << a.toStdString();
    }
    EXPECT_EQ(replies.size(), askers.size());
    // One announcement a minute: the first at once, then at most one more
    // per started minute.
    ASSERT_FALSE(announcements.isEmpty());
    EXPECT_LE(announcements.size(), int(sentFor / 60.0) + 2);
    // The block is lifted once a minute (a coarse timer, so give it 5 %).
    for (qsizetype i = 2; i < announcements.size(); ++i)
        EXPECT_GE(announcements.at(i) - announcements.at(i - 2), 57000);
    ASSERT_GT(rssAtStart, 0);
#ifndef GP_UNDER_ASAN
    // AddressSanitizer keeps freed memory in quarantine, so only the plain
    // build measures this.
    EXPECT_LT(rssAtEnd - rssAtStart, 8 * 1024) << "kB grown during the run";
#endif
}

// The withdrawal list of the service holds one entry per object sent; past
// its 2001 places the withdrawn ones make room, and none is lost.
TEST(Load, WithdrawalListStaysWithinItsPlaces)
{
    Settings settings;
    settings.CALLSIGN = QStringLiteral("DL0GP");
    auto store = std::make_unique<ObjectStore>();
    InfoObject shop;
    shop.name = QStringLiteral("SHOP");
    shop.text = QStringLiteral("The Local Shop");
    store->add(shop);
    test::RecordingHost host;
    HostObjects objects;
    objects.mUIV = host.newAddOn();
    objects.mUivMap = objects.mUIV->GetMap();
    objects.mUivPlot = host.newAddOn();
    objects.mUivObject = host.newObject();
    auto service = std::make_unique<InfoService>(settings, *store, objects);

    // 200 queries a minute for an hour: 12000 objects on the air in all.
    int maxCount = 0;
    for (int minute = 0; minute < 60; ++minute) {
        for (int q = 0; q < 200; ++q) {
            QString call = QStringLiteral("DL1ABC"), eff = QStringLiteral("WIDE1-1"),
                    ret = QStringLiteral("WIDE1-1"), type = QStringLiteral("A"),
                    text = QStringLiteral("?SHOP");
            qint16 port = 1;
            bool done = false;
            service->mUIV_NotifyRemoteCommand(call, eff, ret, port, type, text, done);
            maxCount = std::max(maxCount, int(service->withdrawalCount));
            ASSERT_LE(service->withdrawalCount, InfoService::capacity);
        }
        service->timer3Tick();
        host.calls.clear();
    }
    EXPECT_EQ(host.plots.size(), 12000);
    EXPECT_LE(maxCount, InfoService::capacity);
    // Five more minutes withdraw everything that is still up.
    for (int m = 0; m < 5; ++m)
        service->timer3Tick();
    EXPECT_EQ(host.kills.size(), 12000);
    std::printf("[ figures  ] withdrawal list peaked at %d entries for 12000 objects\n", maxCount);
}
