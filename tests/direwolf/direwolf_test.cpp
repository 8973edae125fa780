// guidepostd on the air through a real Dire Wolf: KISS over TCP on
// loopback, queries heard as AFSK audio, answers read from what Dire Wolf
// transmits. Skips when Dire Wolf is not installed.

#include "direwolfrig.h"
#include "support/testdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>

using namespace guidepost::test;

namespace {

const QString daemonPath = QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd");
const QString visitor = QStringLiteral("DL1ABC-7>APRS,WIDE1-1::DL0GP    :");
// The unit of the reconnect delays ([PORTS] RECONNECT_MS=, a second by
// default): the delays grow 1, 2, 4, ... units.
constexpr int reconnectUnitMs = 100;

int count(const QStringList &packets, const QString &text)
{
    int n = 0;
    for (const QString &p : packets)
        n += p.contains(text);
    return n;
}

int count(const QByteArray &log, const QString &text)
{
    return count(QString::fromLatin1(log).split(u'\n'), text);
}

class DireWolfOnAir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString m = DireWolf::missing(); !m.isEmpty())
            GTEST_SKIP() << "not installed: " << m.toStdString() << " (Debian package direwolf)";
        if (!QFileInfo::exists(daemonPath))
            GTEST_SKIP() << "guidepostd is not built";
        ASSERT_TRUE(tnc.isValid());

        const QString ini = dirs.hostDir() + "uiview32.ini";
        TestDirs::write(ini, "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\n"
                             "LONGITUDE=00230.00W\r\n[PORTS]\r\nRECONNECT_MS="
                                 + QByteArray::number(reconnectUnitMs) + "\r\n");
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
        TestDirs::write(dirs.appDir() + "/guidepost.ini",
                        "AS_MILES=TRUE\r\nCALLSIGN=DL0GP\r\nINFO_OBJECT_CALL=GUIDEPOST\r\n"
                        "BROADCAST_ENABLED=TRUE\r\n"
                        "INFO_OBJECT_TEXT=Msg ?INFO to $CALLSIGN for commands\r\n");
        TestDirs::write(dirs.appDir() + "/guidepost.obj",
                        "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n"
                        "\"CAFE\",\"Tea 10-17\",\"5241.50N\",\"00231.00W\"\r\n");

        kissPort = freeTcpPort();
        audioPort = freeUdpPort();
        startTnc();
        ASSERT_TRUE(daemon.start(daemonPath, {"--dir", dirs.appDir(), "--host-dir", dirs.hostDir(),
                                              "--port", kissDescription()}));
        ASSERT_TRUE(waitFor([this] { return connections() == 1; }, 10000)) << daemonLog();
    }

    void TearDown() override
    {
        daemon.stop();
        dw.stop();
    }

    void startTnc()
    {
        QString why;
        ASSERT_TRUE(dw.start(tnc.path(), kissPort, audioPort, &why)) << why.toStdString();
    }

    QString kissDescription() const
    {
        return QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(kissPort);
    }
    std::string daemonLog() const { return daemon.output().toStdString(); }
    std::string tncLog() const { return dw.log().toStdString(); }

    int connections() const
    {
        return count(daemon.output(), QStringLiteral("): connected to 127.0.0.1:%1").arg(kissPort));
    }

    // DL1ABC-7 asks "?NAME{number" over the air and acknowledges the reply
    // as a real station would; returns the reply's message number.
    QString askFor(const QString &name, const QString &number, const QString &text)
    {
        QString why;
        const qsizetype before = dw.transmitted().size();
        const QString query = visitor + "?" + name + "{" + number;
        EXPECT_TRUE(dw.hear({query}, &why)) << why.toStdString();
        const bool heard = waitFor([&] { return dw.decoded().contains(query); }, 5000);
        EXPECT_TRUE(heard) << "Dire Wolf did not decode the audio:\n" << tncLog();
        if (!heard)
            return {};

        const QString ack = dw.waitForTransmission(":DL1ABC-7 :ack" + number, 10000, before);
        const QString reply = dw.waitForTransmission(":DL1ABC-7 :" + text + "{", 10000, before);
        const QString object = dw.waitForTransmission(";" + name.leftJustified(9) + "*", 10000,
                                                      before);
        EXPECT_FALSE(ack.isEmpty()) << tncLog() << daemonLog();
        EXPECT_FALSE(object.isEmpty()) << tncLog() << daemonLog();
        if (reply.isEmpty()) {
            ADD_FAILURE() << "no reply on the air\n" << tncLog() << daemonLog();
            return {};
        }
        EXPECT_TRUE(reply.startsWith("DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :" + text + "{"))
            << reply.toStdString();
        const QString replyNumber = reply.section(u'{', -1);

        const QString ackBack = visitor + "ack" + replyNumber;
        EXPECT_TRUE(dw.hear({ackBack}, &why)) << why.toStdString();
        EXPECT_TRUE(
            waitFor([&] { return count(daemon.output(), "port 1 RX " + ackBack) == 1; }, 5000))
            << daemonLog();
        return replyNumber;
    }

    TestDirs dirs;
    QTemporaryDir tnc;
    quint16 kissPort = 0, audioPort = 0;
    DireWolf dw;
    Child daemon;
};

} // namespace

TEST_F(DireWolfOnAir, QueryHeardAsAudioIsAnsweredOnTheAirAndObjectsWithdrawnAtTheEnd)
{
    const QString number = askFor("SHOP", "1", "Open 9-18");
    ASSERT_FALSE(number.isEmpty());

    // The answer in order: the ack, the info text, the object.
    const QStringList tx = dw.transmitted();
    const auto at = [&](const QString &text) {
        for (qsizetype i = 0; i < tx.size(); ++i)
            if (tx[i].contains(text))
                return i;
        return qsizetype(-1);
    };
    EXPECT_LT(at(":DL1ABC-7 :ack1"), at(":DL1ABC-7 :Open 9-18{"));
    EXPECT_LT(at(":DL1ABC-7 :Open 9-18{"), at(";SHOP     *"));
    EXPECT_TRUE(tx[at(";SHOP     *")].contains(
        QRegularExpression("^DL0GP>APZGDP,WIDE1-1,WIDE2-1:;SHOP     "
                           "\\*\\d{6}z5241\\.00N\\\\00230\\.00W\\?Open 9-18$")))
        << tx[at(";SHOP     *")].toStdString();

    // The host closing: the objects are withdrawn on the air before the
    // program ends.
    EXPECT_TRUE(daemon.stop(10000)) << daemonLog();
    EXPECT_EQ(daemon.exitCode(), 0);
    EXPECT_FALSE(dw.waitForTransmission(";SHOP     _", 10000).isEmpty()) << tncLog();
    EXPECT_FALSE(dw.waitForTransmission(";GUIDEPOST_", 5000).isEmpty()) << tncLog();

    const QStringList all = dw.transmitted();
    for (const QString &p : all)
        EXPECT_TRUE(p.startsWith("DL0GP>APZGDP")) << p.toStdString();
    EXPECT_EQ(count(all, ":DL1ABC-7 :ack1"), 1) << tncLog();
    EXPECT_EQ(count(all, ":DL1ABC-7 :Open 9-18{"), 1) << tncLog();
    EXPECT_EQ(count(all, ";SHOP     *"), 1) << tncLog();

    // A receiver decodes from Dire Wolf's audio output what it logged as
    // sent, and nothing else.
    dw.stop();
    QString why;
    EXPECT_EQ(dw.onTheAir(&why), all) << why.toStdString();
}

TEST_F(DireWolfOnAir, TncSwitchedOffAndOnAgainIsReconnectedWithGrowingDelays)
{
    const QString first = askFor("SHOP", "1", "Open 9-18");
    ASSERT_FALSE(first.isEmpty());

    dw.stop();
    // Let the attempts fail a few times before the TNC comes back.
    const QString fourUnits = QStringLiteral("reconnecting in %1 ms").arg(4 * reconnectUnitMs);
    ASSERT_TRUE(waitFor([&] { return daemon.output().contains(fourUnits.toLatin1()); }, 10000))
        << daemonLog();
    startTnc();
    ASSERT_TRUE(waitFor([this] { return connections() == 2; }, 10000)) << daemonLog();

    // The delays between the lost connection and the new one grow: 1, 2,
    // 4 units, doubling each time.
    static const QRegularExpression delay(QStringLiteral("reconnecting in (\\d+) (m?s)"));
    QList<int> delays;
    for (auto it = delay.globalMatch(QString::fromLatin1(daemon.output())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int ms = m.captured(1).toInt() * (m.captured(2) == u"s" ? 1000 : 1);
        EXPECT_EQ(ms % reconnectUnitMs, 0) << daemonLog();
        delays << ms / reconnectUnitMs;
    }
    ASSERT_GE(delays.size(), 3) << daemonLog();
    EXPECT_EQ(delays.mid(0, 3), QList<int>({1, 2, 4})) << daemonLog();
    for (qsizetype i = 1; i < delays.size(); ++i)
        EXPECT_EQ(delays[i], std::min(2 * delays[i - 1], 60)) << daemonLog();

    // Another object: the same one again would wait out 30 s since its last
    // copy, as digipeaters drop a copy that close.
    const QString second = askFor("CAFE", "2", "Tea 10-17");
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);

    // Each query answered once; nothing of the first came again after the
    // reconnect.
    const QStringList all = dw.transmitted();
    EXPECT_EQ(count(all, ":DL1ABC-7 :ack1"), 1) << tncLog();
    EXPECT_EQ(count(all, ":DL1ABC-7 :ack2"), 1) << tncLog();
    EXPECT_EQ(count(all, ":DL1ABC-7 :Open 9-18{"), 1) << tncLog();
    EXPECT_EQ(count(all, ":DL1ABC-7 :Tea 10-17{"), 1) << tncLog();
    EXPECT_EQ(count(all, ";SHOP     *"), 1) << tncLog();
    EXPECT_EQ(count(all, ";CAFE     *"), 1) << tncLog();
    EXPECT_EQ(count(daemon.output(), "port 1 RX " + visitor + "?SHOP{1"), 1) << daemonLog();
}
