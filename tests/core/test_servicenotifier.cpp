// What the service manager is told of the ports: each port's state in the
// words shown to people, and the phase each word stands for.

#include "core/servicenotifier.h"
#include "station/ports/port.h"
#include "station/station.h"
#include "support/testdirs.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace guidepost;
using guidepost::test::TestDirs;

namespace {

TEST(ServiceNotifier, StatusNamesEachPortWithItsState)
{
    TestDirs dirs;
    TestDirs::write(dirs.hostDir() + QStringLiteral("uiview32.ini"),
                    "[STATION]\r\nCALLSIGN=DL0GP\r\n");
    // A port number nobody listens on: the TNC port is still connecting.
    quint16 free = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        free = probe.serverPort();
    }
    Station station;
    QString error;
    ASSERT_TRUE(station.open(
        dirs.hostDir(),
        {QStringLiteral("loopback"), QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(free)}, &error))
        << error.toStdString();
    EXPECT_EQ(station.ports().at(0)->state().phase, PortState::Phase::Up);
    EXPECT_EQ(station.ports().at(1)->state().phase, PortState::Phase::Connecting);
    EXPECT_EQ(ServiceNotifier::portsStatus(station),
              QStringLiteral("port 1 (loopback): loopback ready; port 2 (kiss-tcp:127.0.0.1:%1): "
                             "connecting to 127.0.0.1:%1")
                  .arg(free));
}

TEST(ServiceNotifier, APortWithoutWordsYetIsOpening)
{
    EXPECT_EQ(PortState{}.text(), QStringLiteral("opening"));
    EXPECT_FALSE(PortState{}.isUp());
    using P = PortState::Phase;
    for (P up : {P::Up, P::ReceiveOnly})
        EXPECT_TRUE((PortState{up, QString()}.isUp()));
    for (P down : {P::Opening, P::Connecting, P::LoggingIn, P::Reconnecting, P::Ended})
        EXPECT_FALSE((PortState{down, QStringLiteral("x")}.isUp()));
}

} // namespace
