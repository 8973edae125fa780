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
#include <memory>
#include <vector>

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

// Two daemons wired back to back: every line one sends goes to the other.
// The packets relayed after the query are counted until the pair has been
// quiet for a second, or once more than `enough` have gone by (an exchange
// without end).
class Pair
{
public:
    Pair(const QByteArray &objectsA, const QByteArray &objectsB, const QByteArray &guard,
         QByteArray query, qsizetype enough)
        : query_(std::move(query))
        , enough_(enough)
    {
        a_.folder = dirs_.appDir() + "/a";
        b_.folder = dirs_.appDir() + "/b";
        writeStation(a_.folder, "DL0GA", objectsA, guard);
        writeStation(b_.folder, "DL0GB", objectsB, guard);
        wire(a_, b_);
        wire(b_, a_);
        for (Daemon *d : {&a_, &b_}) {
            d->process.start(daemonPath, {"--dir", d->folder, "--host-dir", d->folder + "/host",
                                          "--port", "stdio"});
            EXPECT_TRUE(d->process.waitForStarted());
        }
    }
    Pair(const Pair &) = delete;
    Pair &operator=(const Pair &) = delete;

    // One step on when its moment has come; true once the counting is over.
    bool step()
    {
        switch (phase_) {
        case Phase::Starting:
            // Both have beaconed their service object: the pair is up.
            if (a_.err.contains("TX") && b_.err.contains("TX")) {
                phase_ = Phase::Settling;
                quiet_.start();
            }
            break;
        case Phase::Settling:
            if (quiet_.elapsed() > 500) {
                phase_ = Phase::Counting;
                quiet_.restart();
                // The query from outside: a message to A that seems to come from B.
                a_.process.write("DL0GB>APRS,WIDE1-1::DL0GA    :" + query_ + "{X1\n");
            }
            break;
        case Phase::Counting:
            if (quiet_.elapsed() > 1000 || relayed_.size() > enough_)
                phase_ = Phase::Done;
            break;
        case Phase::Done:
            break;
        }
        return phase_ == Phase::Done;
    }

    // Ends both daemons; the packets counted, and both logs into log.
    QStringList finish(QString *log)
    {
        phase_ = Phase::Done;
        for (Daemon *d : {&a_, &b_}) {
            d->process.disconnect();
            d->process.closeWriteChannel();
        }
        for (Daemon *d : {&a_, &b_}) {
            EXPECT_TRUE(d->process.waitForFinished(20000));
            d->err += d->process.readAllStandardError();
            *log += QString::fromLatin1(d->err);
        }
        return relayed_;
    }

private:
    enum class Phase { Starting, Settling, Counting, Done };

    void wire(Daemon &from, Daemon &to)
    {
        QObject::connect(&from.process, &QProcess::readyReadStandardOutput, [this, &from, &to] {
            from.pending += from.process.readAllStandardOutput();
            qsizetype nl;
            while ((nl = from.pending.indexOf('\n')) >= 0) {
                const QByteArray line = from.pending.left(nl + 1);
                from.pending.remove(0, nl + 1);
                if (phase_ == Phase::Counting)
                    relayed_ << QString::fromLatin1(line.trimmed());
                quiet_.restart();
                to.process.write(line);
            }
        });
        QObject::connect(&from.process, &QProcess::readyReadStandardError,
                         [&from] { from.err += from.process.readAllStandardError(); });
    }

    TestDirs dirs_;
    Daemon a_, b_;
    QByteArray query_;
    qsizetype enough_;
    Phase phase_ = Phase::Starting;
    QElapsedTimer quiet_;
    QStringList relayed_;
};

struct PairCase
{
    QByteArray a, b;
    QByteArray guard = {};
    QByteArray query = "?PING";
    qsizetype enough = 100;
};

struct PairRun
{
    QStringList packets;
    QString log;
};

// The pairs run at the same time, each on folders of its own.
std::vector<PairRun> runPairs(const std::vector<PairCase> &cases)
{
    std::vector<std::unique_ptr<Pair>> pairs;
    for (const PairCase &c : cases)
        pairs.push_back(std::make_unique<Pair>(c.a, c.b, c.guard, c.query, c.enough));
    waitFor(
        [&] {
            bool done = true;
            for (auto &p : pairs)
                done = p->step() && done;
            return done;
        },
        60000);
    std::vector<PairRun> runs(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        runs[i].packets = pairs[i]->finish(&runs[i].log);
    return runs;
}
} // namespace

TEST(StationLoop, InfoPointsWhoseTextsAreEachOthersCommandsStopWithinADozenPackets)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    const char *names[] = {"each other's command", "the same command", "a chain of commands"};
    const std::vector<PairCase> cases = {
        {"\"PING\",\"?PONG\",\"5241.00N\",\"00230.00W\"\r\n",
         "\"PONG\",\"?PING\",\"5242.00N\",\"00231.00W\"\r\n"},
        {"\"PING\",\"?PING\",\"5241.00N\",\"00230.00W\"\r\n",
         "\"PING\",\"?PING\",\"5242.00N\",\"00231.00W\"\r\n"},
        {"\"ALPHA\",\"?BRAVO\",\"5241.00N\",\"00230.00W\"\r\n\"CHARLIE\",\"?DELTA\",\"5241.00N\","
         "\"00230.00W\"\r\n",
         "\"BRAVO\",\"?CHARLIE\",\"5242.00N\",\"00231.00W\"\r\n\"DELTA\",\"?ALPHA\",\"5242.00N\","
         "\"00231.00W\"\r\n",
         {},
         "?ALPHA"},
    };
    const std::vector<PairRun> runs = runPairs(cases);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const char *name = names[i];
        const QStringList &packets = runs[i].packets;
        const QString &log = runs[i].log;
        const QString all = packets.join('\n');
        // A answered the query, B answered A: the exchange ran, then stopped.
        EXPECT_TRUE(all.contains("DL0GA>APZGDP,WIDE1-1,WIDE2-1::DL0GB    : ?"))
            << name << '\n'
            << all.toStdString();
        EXPECT_TRUE(all.contains("DL0GB>APZGDP,WIDE1-1,WIDE2-1::DL0GA    : ?")) << name;
        EXPECT_LE(packets.size(), 12) << name << '\n' << all.toStdString();
        EXPECT_TRUE(log.contains("Loop guard")) << name << '\n' << log.toStdString();
    }
}

TEST(StationLoop, WithTheGuardOffTheExchangeRunsOn)
{
    // The same pair with both rules off: the test above would see this.
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    const std::vector<PairRun> runs = runPairs(
        {{"\"PING\",\"?PONG\",\"5241.00N\",\"00230.00W\"\r\n",
          "\"PONG\",\"?PING\",\"5242.00N\",\"00231.00W\"\r\n",
          "[LOOPGUARD]\r\nANSWERS=0\r\nQUICK=0\r\n", "?PING", 40}});
    const QStringList &packets = runs.at(0).packets;
    EXPECT_GT(packets.size(), 40) << packets.join(u'\n').toStdString()
                                  << runs.at(0).log.toStdString();
}
