// Faults on the ports: the KISS TNC or the APRS-IS server goes away while
// the station is connected. The port reconnects with a growing delay,
// queries after the reconnect are answered, nothing is answered twice, and
// a retry that fell due during the outage is lost on its own schedule: the
// next copy goes out when its time comes, never a burst on reconnecting.

#include "station/codec/ax25.h"
#include "station/codec/kiss.h"
#include "station/ports/aprsisport.h"
#include "station/ports/port.h"
#include "station/reconnectdelays.h"
#include "station/stationfixture.h"
#include "support/kissframes.h"
#include "support/waitfor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

using namespace guidepost;
using namespace guidepost::test;

namespace {

void idle(int ms)
{
    waitFor([] { return false; }, ms);
}

// A TNC or server of the test's own that can go away and come back on the
// same port.
struct Peer
{
    QTcpServer server;
    QTcpSocket *client = nullptr;
    QByteArray in;
    int connections = 0;
    quint16 port = 0;

    Peer()
    {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            client = server.nextPendingConnection();
            ++connections;
            QObject::connect(client, &QTcpSocket::readyRead, [this, c = client] {
                if (c == client)
                    in += client->readAll();
            });
        });
        listen();
        port = server.serverPort();
    }
    bool listen() { return server.listen(QHostAddress::LocalHost, port); }
    void goAway()
    {
        server.close();
        if (client)
            client->abort();
        client = nullptr;
    }
};

int countInfo(const QList<Packet> &packets, const QByteArray &prefix)
{
    int n = 0;
    for (const Packet &p : packets)
        n += p.info.startsWith(prefix) ? 1 : 0;
    return n;
}

QList<int> delays(const QStringList &states)
{
    return announcedDelays(states);
}

} // namespace

class PortFaults : public StationFixture
{
protected:
    void watchStates()
    {
        QObject::connect(&station, &Station::portStateChanged,
                         [this](int, const PortState &s) { states << s.text(); });
    }
    QStringList states;
};

TEST_F(PortFaults, KissTncGoneAndBack)
{
    Peer tnc;
    openStation(defaultIni(), {QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(tnc.port)});
    shortDelays(station);
    watchStates();
    ASSERT_TRUE(
        waitFor([&] { return station.ports().at(0)->state().text().startsWith("connected"); }));

    tnc.client->write(kissOf("DL1ABC-7>APRS,WIDE1-1*::DL0GP    :?SHOP{9"));
    ASSERT_TRUE(
        waitFor([&] { return countInfo(kissPackets(tnc.in), ":DL1ABC-7 :Open 9-18{") == 1; }));
    const Packet reply = [&] {
        for (const Packet &p : kissPackets(tnc.in))
            if (p.info.startsWith(":DL1ABC-7 :Open 9-18{"))
                return p;
        return Packet{};
    }();
    const QByteArray number = reply.info.mid(reply.info.indexOf('{') + 1);
    ASSERT_FALSE(number.isEmpty());
    tnc.in.clear();

    // The TNC goes away and stays away for a while: each attempt waits longer.
    tnc.goAway();
    ASSERT_TRUE(waitFor([&] { return delays(states).size() >= 3; }));
    EXPECT_EQ(delays(states).mid(0, 3), (QList<int>{1, 2, 4}));

    // The first retry of the reply falls due during the outage and is lost.
    advance(30);
    EXPECT_TRUE(tnc.in.isEmpty());

    ASSERT_TRUE(tnc.listen());
    ASSERT_TRUE(
        waitFor([&] { return station.ports().at(0)->state().text().startsWith("connected"); }));
    EXPECT_EQ(tnc.connections, 2);
    // Back again, nothing is sent in a rush to make up for the outage.
    idle(300);
    EXPECT_TRUE(tnc.in.isEmpty()) << tnc.in.toHex().toStdString();

    // A query after the reconnect is answered, once.
    tnc.client->write(kissOf("DL2XYZ>APRS::DL0GP    :?SHOP{3"));
    ASSERT_TRUE(
        waitFor([&] { return countInfo(kissPackets(tnc.in), ":DL2XYZ   :Open 9-18{") == 1; }));
    idle(200);
    {
        const QList<Packet> out = kissPackets(tnc.in);
        EXPECT_EQ(countInfo(out, ":DL2XYZ   :ack3"), 1);
        EXPECT_EQ(countInfo(out, ":DL2XYZ   :Open 9-18{"), 1);
        EXPECT_EQ(countInfo(out, ":DL1ABC-7 :"), 0); // nothing of the first query again
    }
    tnc.in.clear();

    // The reply to the first query goes on by its own schedule: its next
    // copy 60 s after the lost one, a single copy.
    advance(59);
    idle(200);
    EXPECT_EQ(countInfo(kissPackets(tnc.in), ":DL1ABC-7 :"), 0);
    advance(1);
    EXPECT_TRUE(waitFor([&] { return countInfo(kissPackets(tnc.in), ":DL1ABC-7 :") > 0; }));
    idle(200);
    EXPECT_EQ(countInfo(kissPackets(tnc.in), ":DL1ABC-7 :Open 9-18{" + number), 1);
    EXPECT_EQ(countInfo(kissPackets(tnc.in), ":DL1ABC-7 :"), 1);

    // The same query heard again (a digipeater's copy) is acknowledged but
    // not answered a second time.
    advance(31); // past the gap in which the station holds back a copy it just sent
    tnc.in.clear();
    tnc.client->write(kissOf("DL1ABC-7>APRS,WIDE1-1*::DL0GP    :?SHOP{9"));
    ASSERT_TRUE(waitFor([&] { return countInfo(kissPackets(tnc.in), ":DL1ABC-7 :ack9") == 1; }));
    idle(200);
    EXPECT_EQ(countInfo(kissPackets(tnc.in), ":DL1ABC-7 :Open"), 0);
    int shopQueries = 0;
    for (const Notified &n : notified)
        shopQueries += n.text == QLatin1String("?SHOP") ? 1 : 0;
    EXPECT_EQ(shopQueries, 2);
}

TEST_F(PortFaults, AprsIsServerClosesTheConnection)
{
    Peer is;
    openStation(defaultIni() + "[APRS-IS]\r\nPASSCODE=12345\r\n",
                {QStringLiteral("aprs-is:127.0.0.1:%1").arg(is.port)});
    shortDelays(station);
    watchStates();
    auto login = [&] {
        EXPECT_TRUE(waitFor([&] { return is.in.endsWith("\r\n"); }));
        is.in.clear();
        is.client->write("# aprsc 2.1\r\n# logresp DL0GP verified, server T2TEST\r\n");
        EXPECT_TRUE(
            waitFor([&] { return station.ports().at(0)->state().text().startsWith("logged in"); }));
    };
    ASSERT_TRUE(waitFor([&] { return is.connections == 1; }));
    login();
    is.client->write("DL1ABC-7>APRS,TCPIP*,qAC,T2TEST::DL0GP    :?SHOP{9\r\n");
    ASSERT_TRUE(waitFor([&] { return is.in.contains(":DL1ABC-7 :Open 9-18{"); }));
    is.in.clear();

    // The server closes the connection and refuses for a while.
    is.client->disconnectFromHost();
    is.server.close();
    ASSERT_TRUE(waitFor([&] { return delays(states).size() >= 2; }));
    EXPECT_EQ(delays(states).mid(0, 2), (QList<int>{1, 2}));
    ASSERT_TRUE(is.listen());
    ASSERT_TRUE(waitFor([&] { return is.connections == 2; }));
    login();
    idle(300);
    EXPECT_TRUE(is.in.isEmpty()) << is.in.toStdString();

    // The server hands on the old query once more, then a new one.
    is.client->write("DL1ABC-7>APRS,TCPIP*,qAC,T2TEST::DL0GP    :?SHOP{9\r\n"
                     "DL2XYZ>APRS,TCPIP*,qAC,T2TEST::DL0GP    :?SHOP{4\r\n");
    ASSERT_TRUE(waitFor([&] { return is.in.contains(":DL2XYZ   :Open 9-18{"); }));
    idle(200);
    EXPECT_EQ(is.in.count(":DL2XYZ   :ack4"), 1);
    EXPECT_EQ(is.in.count(":DL2XYZ   :Open 9-18{"), 1);
    EXPECT_EQ(is.in.count(":DL1ABC-7 :Open"), 0);
    int shopQueries = 0;
    for (const Notified &n : notified)
        shopQueries += n.text == QLatin1String("?SHOP") ? 1 : 0;
    EXPECT_EQ(shopQueries, 2);
}
