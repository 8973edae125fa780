// guidepostd with two ports, a TNC2 pipe standing in for the internet and a
// KISS TNC on loopback: text heard on one never picks the other.

#include "support/kissframes.h"
#include "support/testdirs.h"
#include "support/waitfor.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {
const QString daemonPath = QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd");
}

// The daemon answers a query from the pipe while the path of that packet names a port. The answer
// must go back to the pipe, whatever number stands there.
TEST(StationRoute, PortNamedInTheHeardPathNeverPicksTheRadio)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    // 2 is the radio's own number, while 0 and 9 belong to neither of the two ports.
    for (const char *element : {"Port=2", "Port=0", "Port=9"}) {
        TestDirs dirs;
        QDir().mkpath(dirs.hostDir());
        TestDirs::write(
            dirs.hostDir() + "uiview32.ini",
            "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n");
        TestDirs::write(dirs.appDir() + "/guidepost.ini",
                        "CALLSIGN=DL0GP\r\nINFO_OBJECT_CALL=GUIDEPOST\r\nBROADCAST_ENABLED=TRUE\r\n"
                        "INFO_OBJECT_TEXT=Msg ?INFO to $CALLSIGN for commands\r\n");
        TestDirs::write(dirs.appDir() + "/guidepost.obj",
                        "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n");
        // The TNC must listen before the daemon starts, as its address goes on the command line.
        KissTnc tnc;
        ASSERT_TRUE(tnc.server.isListening());
        QProcess p;
        QByteArray out, err;
        QObject::connect(&p, &QProcess::readyReadStandardOutput,
                         [&] { out += p.readAllStandardOutput(); });
        QObject::connect(&p, &QProcess::readyReadStandardError,
                         [&] { err += p.readAllStandardError(); });
        // Ports are numbered in the order given: the pipe is 1 and the TNC is 2.
        p.start(daemonPath, {"--dir", dirs.appDir(), "--host-dir", dirs.hostDir(), "--port",
                             "stdio", "--port", tnc.description()});
        ASSERT_TRUE(p.waitForStarted());
        // Waits for the station's own beacon on the radio. It proves that port 2 can transmit, so
        // silence there later means something.
        ASSERT_TRUE(waitFor([&] { return err.contains("port 2 TX"); })) << err.constData();
        p.write(QByteArray("DL1NET>APRS,TCPIP*,") + element + "::OTHER    :?SHOP{5\n");
        ASSERT_TRUE(waitFor([&] { return out.contains("Msg ?SHOP For Info"); }))
            << element << err.constData();
        // Gives a stray copy of the answer time to reach the TNC.
        waitFor([] { return false; }, 300);
        // On the radio only the service object the station beacons itself.
        const QList<Packet> onAir = kissPackets(tnc.in);
        // One frame is the beacon; a second would mean that the heard text had chosen the radio.
        ASSERT_EQ(onAir.size(), 1) << element;
        EXPECT_TRUE(onAir[0].info.startsWith(";GUIDEPOST*")) << element;
        EXPECT_TRUE(out.contains("::DL1NET   :Msg ?SHOP For Info{")) << out.constData();
        // The port element in the path is reported once for the packet.
        EXPECT_EQ(err.count("path elements"), 1) << err.constData();
        // The end of input makes the daemon finish by itself, before the next round starts a new
        // one.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(20000));
    }
}
