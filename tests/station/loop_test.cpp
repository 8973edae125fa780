// Two guidepostd back to back through a relay between their TNC2 pipes,
// each holding an info text that is the other's command: one query from
// outside must not start an exchange without end.

#include "support/testdirs.h"
#include "support/waitfor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace guidepost::test;

namespace {
const QString daemonPath = QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd");

struct Daemon
{
    QString folder;
    QProcess process;
    QByteArray pending;
    QByteArray err;
};

void writeStation(const QString &folder, const char *call, const QByteArray &objects,
                  const QByteArray &guard)
{
    QDir().mkpath(folder + "/host");
    TestDirs::write(folder + "/host/uiview32.ini",
                    QByteArray("[STATION]\r\nCALLSIGN=") + call
                        + "\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n" + guard);
    TestDirs::write(folder + "/guidepost.ini",
                    QByteArray("CALLSIGN=") + call
                        + "\r\nINFO_OBJECT_CALL=GUIDE\r\nBROADCAST_ENABLED=TRUE\r\n"
                          "INFO_OBJECT_TEXT=Msg ?INFO to $CALLSIGN for commands\r\n");
    TestDirs::write(folder + "/guidepost.obj", objects);
}

// Relays every line one daemon sends to the other; returns the packets
// relayed after the query until the pair has been quiet for a second.
QStringList runPair(const QByteArray &objectsA, const QByteArray &objectsB, const QByteArray &guard,
                    const QByteArray &query, QString *log)
{
    TestDirs dirs;
    Daemon a, b;
    a.folder = dirs.appDir() + "/a";
    b.folder = dirs.appDir() + "/b";
    writeStation(a.folder, "DL0GA", objectsA, guard);
    writeStation(b.folder, "DL0GB", objectsB, guard);

    QStringList relayed;
    bool counting = false;
    QElapsedTimer quiet;
    auto wire = [&](Daemon &from, Daemon &to) {
        QObject::connect(&from.process, &QProcess::readyReadStandardOutput, [&] {
            from.pending += from.process.readAllStandardOutput();
            qsizetype nl;
            while ((nl = from.pending.indexOf('\n')) >= 0) {
                const QByteArray line = from.pending.left(nl + 1);
                from.pending.remove(0, nl + 1);
                if (counting)
                    relayed << QString::fromLatin1(line.trimmed());
                quiet.restart();
                to.process.write(line);
            }
        });
        QObject::connect(&from.process, &QProcess::readyReadStandardError,
                         [&] { from.err += from.process.readAllStandardError(); });
    };
    wire(a, b);
    wire(b, a);
    for (Daemon *d : {&a, &b}) {
        d->process.start(
            daemonPath, {"--dir", d->folder, "--host-dir", d->folder + "/host", "--port", "stdio"});
        EXPECT_TRUE(d->process.waitForStarted());
    }
    // Both have beaconed their service object: the pair is up.
    waitFor([&] { return a.err.contains("TX") && b.err.contains("TX"); });
    quiet.start();
    waitFor([&] { return quiet.elapsed() > 500; });

    counting = true;
    quiet.restart();
    // The query from outside: a message to A that seems to come from B.
    a.process.write("DL0GB>APRS,WIDE1-1::DL0GA    :" + query + "{X1\n");
    waitFor([&] { return quiet.elapsed() > 1000; }, 30000);
    counting = false;

    for (Daemon *d : {&a, &b}) {
        d->process.disconnect();
        d->process.closeWriteChannel();
    }
    for (Daemon *d : {&a, &b}) {
        EXPECT_TRUE(d->process.waitForFinished(20000));
        d->err += d->process.readAllStandardError();
        *log += QString::fromLatin1(d->err);
    }
    return relayed;
}
} // namespace

TEST(StationLoop, InfoPointsWhoseTextsAreEachOthersCommandsStopWithinADozenPackets)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    struct Case
    {
        const char *name;
        QByteArray a, b;
        QByteArray query = "?PING";
    };
    const Case cases[] = {
        {"each other's command", "\"PING\",\"?PONG\",\"5241.00N\",\"00230.00W\"\r\n",
         "\"PONG\",\"?PING\",\"5242.00N\",\"00231.00W\"\r\n"},
        {"the same command", "\"PING\",\"?PING\",\"5241.00N\",\"00230.00W\"\r\n",
         "\"PING\",\"?PING\",\"5242.00N\",\"00231.00W\"\r\n"},
        {"a chain of commands",
         "\"ALPHA\",\"?BRAVO\",\"5241.00N\",\"00230.00W\"\r\n\"CHARLIE\",\"?DELTA\",\"5241.00N\","
         "\"00230.00W\"\r\n",
         "\"BRAVO\",\"?CHARLIE\",\"5242.00N\",\"00231.00W\"\r\n\"DELTA\",\"?ALPHA\",\"5242.00N\","
         "\"00231.00W\"\r\n",
         "?ALPHA"},
    };
    for (const Case &c : cases) {
        QString log;
        const QStringList packets = runPair(c.a, c.b, {}, c.query, &log);
        const QString all = packets.join('\n');
        // A answered the query, B answered A: the exchange ran, then stopped.
        EXPECT_TRUE(all.contains("DL0GA>APZGDP,WIDE1-1,WIDE2-1::DL0GB    : ?"))
            << c.name << '\n'
            << all.toStdString();
        EXPECT_TRUE(all.contains("DL0GB>APZGDP,WIDE1-1,WIDE2-1::DL0GA    : ?")) << c.name;
        EXPECT_LE(packets.size(), 12) << c.name << '\n' << all.toStdString();
        EXPECT_TRUE(log.contains("Loop guard")) << c.name << '\n' << log.toStdString();
    }
}

TEST(StationLoop, WithTheGuardOffTheExchangeRunsOn)
{
    // The same pair with both rules off: the test above would see this.
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    QString log;
    const QStringList packets = runPair("\"PING\",\"?PONG\",\"5241.00N\",\"00230.00W\"\r\n",
                                        "\"PONG\",\"?PING\",\"5242.00N\",\"00231.00W\"\r\n",
                                        "[LOOPGUARD]\r\nANSWERS=0\r\nQUICK=0\r\n", "?PING", &log);
    EXPECT_GT(packets.size(), 40) << packets.join(u'\n').toStdString() << log.toStdString();
}
