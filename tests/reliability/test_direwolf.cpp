// guidepostd connected to Dire Wolf over KISS TCP while Dire Wolf is stopped
// and started again: the daemon reconnects with a growing delay, answers a
// query heard after the restart, and answers nothing twice. Dire Wolf hears
// audio made by gen_packets on its standard input and prints what it sends.

#include "support/testdirs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <functional>

using namespace guidepost;
using guidepost::test::TestDirs;

namespace {

// The condition is checked before the clock, so one that already holds succeeds even with ms at 0.
// Running the event loop between checks is essential: the readyRead handlers that fill out_ and
// log run there. The 20 is an upper bound on handling pending events, not a sleep.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Port 0 lets the system choose. The listener closes on return, leaving the number free for Dire
// Wolf to bind.
quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// The samples of a packet as Dire Wolf's audio input takes them: 16-bit
// mono at 44100 Hz, the WAV header left out, silence after it.
QByteArray audioOf(const QString &tnc2, const QString &folder)
{
    const QString text = folder + QStringLiteral("/packet.txt");
    const QString wav = folder + QStringLiteral("/packet.wav");
    TestDirs::write(text, tnc2.toLatin1());
    QProcess gen;
    gen.start(QStringLiteral("gen_packets"), {"-r", "44100", "-o", wav, text});
    // Failures come back as an empty array, which the test asserts against before starting any
    // process.
    if (!gen.waitForFinished(10000) || gen.exitCode() != 0)
        return {};
    const QByteArray bytes = TestDirs::read(wav);
    // The samples start 8 bytes after the chunk's name: 4 for "data" itself and 4 for the chunk's
    // length. The 44100 * 2 zero bytes appended are one second of 16-bit silence.
    const qsizetype data = bytes.indexOf("data");
    if (data < 0)
        return {};
    return bytes.mid(data + 8) + QByteArray(44100 * 2, '\0');
}

// Runs one Dire Wolf at a time from a configuration written once, so each start listens on the
// same KISS port and the daemon can find it again. The text printed by the current run is
// collected in out_, and the queries about sent packets and attached clients search it.
class DireWolf
{
public:
    DireWolf(const QString &folder, quint16 kissPort) : folder_(folder)
    {
        TestDirs::write(folder + QStringLiteral("/direwolf.conf"),
                        QStringLiteral("ADEVICE stdin null\nARATE 44100\nCHANNEL 0\nMYCALL N0TNC\n"
                                       "MODEM 1200\nKISSPORT %1\nAGWPORT 0\n")
                            .arg(kissPort)
                            .toLatin1());
    }
    ~DireWolf() { stop(); }

    bool start()
    {
        // Counts begin at zero with each start, so what was sent before a restart can't satisfy or
        // spoil a later check.
        out_.clear();
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(process_.get(), &QProcess::readyRead,
                         [this] { out_ += process_->readAll(); });
        // "-t 0" turns text colours off, so that printed lines begin with the plain "[0L] " that
        // sent() looks for; "-" takes the audio from standard input.
        process_->start(QStringLiteral("direwolf"),
                        {"-c", folder_ + QStringLiteral("/direwolf.conf"), "-t", "0", "-"});
        return process_->waitForStarted(10000)
            && waitFor([this] { return out_.contains("Ready to accept KISS TCP"); }, 10000);
    }
    void stop()
    {
        // Makes a second stop harmless, such as the destructor's after an explicit one.
        if (!process_)
            return;
        process_->kill();
        process_->waitForFinished(5000);
        process_.reset();
    }
    // The write channel stays open afterwards, so Dire Wolf sees no end of input and keeps running
    // between packets.
    void hear(const QByteArray &audio) { process_->write(audio); }
    // What Dire Wolf put on the air ("[0L] DL0GP>APZGDP,...:info").
    int sent(const QByteArray &info) const
    {
        int n = 0;
        for (const QByteArray &line : out_.split('\n'))
            n += line.startsWith("[0L] ") && line.contains(info) ? 1 : 0;
        return n;
    }
    bool attached() const { return out_.contains("Attached to KISS TCP client"); }

private:
    QString folder_;
    std::unique_ptr<QProcess> process_;
    QByteArray out_;
};

} // namespace

TEST(DireWolfFaults, StoppedAndStartedUnderRunningDaemon)
{
    if (QStandardPaths::findExecutable(QStringLiteral("direwolf")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("gen_packets")).isEmpty())
        GTEST_SKIP() << "direwolf or gen_packets is not installed";
    TestDirs dirs;
    TestDirs::write(dirs.hostDir() + QStringLiteral("uiview32.ini"),
                    "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n");
    TestDirs::write(dirs.appDir() + QStringLiteral("/guidepost.ini"),
                    "CALLSIGN=DL0GP\r\nBROADCAST_ENABLED=TRUE\r\n");
    TestDirs::write(dirs.appDir() + QStringLiteral("/guidepost.obj"),
                    "\"SHOP\",\"The Local Shop\",\"5241.00N\",\"00230.00W\"\r\n");
    const QByteArray first = audioOf(QStringLiteral("DL1ABC-7>APRS,WIDE1-1::DL0GP    :?SHOP{1"),
                                     dirs.dataHome());
    const QByteArray second = audioOf(QStringLiteral("DL2XYZ>APRS,WIDE1-1::DL0GP    :?SHOP{2"),
                                      dirs.dataHome());
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());

    const quint16 kissPort = freePort();
    DireWolf tnc(dirs.dataHome(), kissPort);
    ASSERT_TRUE(tnc.start());

    QProcess daemon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dirs.configHome());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dirs.dataHome());
    daemon.setProcessEnvironment(env);
    QByteArray log;
    QObject::connect(&daemon, &QProcess::readyReadStandardError,
                     [&] { log += daemon.readAllStandardError(); });
    daemon.start(QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd"),
                 {"--dir", dirs.appDir(), "--host-dir", dirs.hostDir(), "--port",
                  QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(kissPort)});
    ASSERT_TRUE(daemon.waitForStarted(10000));
    // The log is never cleared, so this text counts connections: 1 after the first, 2 after the
    // reconnect.
    const QByteArray connected = "): connected to 127.0.0.1:" + QByteArray::number(kissPort);
    ASSERT_TRUE(waitFor([&] { return log.count(connected) == 1 && tnc.attached(); }, 15000))
        << log.constData();

    tnc.hear(first);
    // The reply ends in "{" and a message number, which is left out of the match. The test never
    // acknowledges it, so the check after the restart also covers a reply that was left
    // unacknowledged.
    ASSERT_TRUE(waitFor([&] { return tnc.sent(":DL1ABC-7 :The Local Shop{") == 1; }, 15000))
        << log.constData();
    EXPECT_EQ(tnc.sent(":DL1ABC-7 :ack1"), 1);

    // Dire Wolf stops; the daemon tries again after 1, 2, 4 s.
    tnc.stop();
    static const QRegularExpression delay(QStringLiteral("reconnecting in (\\d+) s"));
    // Reads the whole log afresh on each call and returns the announced delays in order.
    auto delays = [&] {
        QList<int> out;
        for (auto it = delay.globalMatch(QString::fromLatin1(log)); it.hasNext();)
            out << it.next().captured(1).toInt();
        return out;
    };
    // The third announcement is due about 3 s after the stop, once the waits of 1 and 2 s have
    // failed, well inside the limit.
    ASSERT_TRUE(waitFor([&] { return delays().size() >= 3; }, 15000)) << log.constData();
    EXPECT_EQ(delays().mid(0, 3), (QList<int>{1, 2, 4})) << log.constData();

    ASSERT_TRUE(tnc.start());
    // The wait already announced has to run out before the daemon tries again, hence the generous
    // limit.
    ASSERT_TRUE(waitFor([&] { return log.count(connected) == 2 && tnc.attached(); }, 15000))
        << log.constData();

    tnc.hear(second);
    ASSERT_TRUE(waitFor([&] { return tnc.sent(":DL2XYZ   :The Local Shop{") == 1; }, 15000))
        << log.constData();
    // The condition never holds, so this just runs the event loop for 1.5 s, giving a duplicate
    // time to show up before the exact counts below.
    waitFor([] { return false; }, 1500);
    EXPECT_EQ(tnc.sent(":DL2XYZ   :ack2"), 1);
    EXPECT_EQ(tnc.sent(":DL2XYZ   :The Local Shop{"), 1);
    EXPECT_EQ(tnc.sent(":DL1ABC-7 :"), 0); // the first query is not answered again

    // SIGTERM withdraws the object through the restarted Dire Wolf.
    daemon.terminate();
    ASSERT_TRUE(daemon.waitForFinished(15000));
    EXPECT_EQ(daemon.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(daemon.exitCode(), 0);
    // The daemon can exit before Dire Wolf has printed the packet, so its output is still awaited
    // here. The name is padded to nine characters, and "_" after it marks a withdrawn object.
    waitFor([&] { return tnc.sent(";SHOP     _") >= 1; }, 3000);
    EXPECT_GE(tnc.sent(";SHOP     _"), 1);
}
