// The network ports against peers of the test's own on loopback: a KISS TNC
// and an APRS-IS server, reconnecting, and never transmitting as NOCALL.

#include "reconnectdelays.h"
#include "station/codec/ax25.h"
#include "station/codec/kiss.h"
#include "station/ports/aprsisport.h"
#include "station/ports/port.h"
#include "station/ports/stdioport.h"
#include "station/station.h"
#include "stationfixture.h"
#include "support/kissframes.h"
#include "support/waitfor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// Collects every log line, to show that a secret never appears.
QStringList *logSink = nullptr;
// Qt takes a plain function as message handler, which cannot capture anything, so the target list
// is reached through the global logSink. With no list set, messages are dropped. A test keeps its
// list alive until it has put the old handler back.
void collect(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    if (logSink)
        *logSink << msg;
}

// Holds on to the newest connection only, and `in` has just the bytes of that one.
struct Peer
{
    QTcpServer server;
    QTcpSocket *client = nullptr;
    QByteArray in;
    int connections = 0;

    Peer()
    {
        // Port 0 lets the system pick a free port, so tests do not collide with each other or with
        // a real service.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            client = server.nextPendingConnection();
            ++connections;
            // Starting empty on each connection lets a test tell a repeated login from the first
            // one.
            in.clear();
            QObject::connect(client, &QTcpSocket::readyRead, [this, c = client] {
                // The socket is captured at connection time, so a late signal from one that has
                // been replaced adds nothing to the new connection's bytes.
                if (c == client)
                    in += client->readAll();
            });
        });
    }
    quint16 port() const { return server.serverPort(); }
};

} // namespace

class PortsTest : public StationFixture
{
protected:
    void openWithShortDelays(const QByteArray &ini, const QStringList &ports)
    {
        // The order matters: shortDelays() walks the station's ports, and those exist only once
        // the station is open.
        openStation(ini, ports);
        shortDelays(station);
    }
};

// Covers the whole way of a query over KISS, from the frame heard to the two frames sent, and then
// the loss of the link.
TEST_F(PortsTest, KissTcpQueryAnsweredAndReconnected)
{
    Peer tnc;
    openWithShortDelays(defaultIni(), {QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(tnc.port())});
    // The peer accepting and the port noticing that it is connected are separate events, so both
    // are waited for before anything is written.
    ASSERT_TRUE(waitFor([&] { return tnc.client != nullptr; }));
    ASSERT_TRUE(
        waitFor([&] { return station.ports().at(0)->state().text().startsWith("connected"); }));

    tnc.client->write(kissOf("DL1ABC-7>APRS,WIDE1-1*::DL0GP    :?APRSS{9"));
    // TCP may deliver the frames in pieces, so the whole buffer is decoded again at each check
    // until two packets are complete.
    ASSERT_TRUE(waitFor([&] { return kissPackets(tnc.in).size() >= 2; }));
    const QList<Packet> out = kissPackets(tnc.in);
    // The ack repeats the 9 after the brace of the query and goes out before the answer itself.
    EXPECT_EQ(toTnc2(out[0]), QByteArray("DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :ack9"));
    EXPECT_EQ(out[1].info, QByteArray(">UI-Guidepost information point"));

    // The TNC goes away and comes back: the port reconnects by itself.
    QList<QString> states;
    QObject::connect(&station, &Station::portStateChanged,
                     [&](int, const PortState &s) { states << s.text(); });
    tnc.client->disconnectFromHost();
    // The peer keeps listening, so the port finds it again after its first delay of one unit,
    // which is the 20 ms looked for in the states.
    ASSERT_TRUE(waitFor([&] { return tnc.connections == 2; }));
    EXPECT_TRUE(std::any_of(states.begin(), states.end(),
                            [](const QString &s) { return s.contains("reconnecting in 20 ms"); }));
}

TEST_F(PortsTest, ClosingStationDoesNotBurstWaitingMessagesOnTheAir)
{
    Peer tnc;
    // The usual delays stay in force here, as no reconnect is part of this test.
    openStation(defaultIni(), {QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(tnc.port())});
    ASSERT_TRUE(
        waitFor([&] { return station.ports().at(0)->state().text().startsWith("connected"); }));
    QString to = QStringLiteral("DL1ABC-7"), path, type = QStringLiteral("A");
    qint16 port = 1;
    // Five messages go to one callsign, but only three reach the TNC; the other two wait.
    for (int i = 1; i <= 5; ++i)
        addOn->SendMessage(to, path, port, type, QStringLiteral("line %1").arg(i));
    ASSERT_TRUE(waitFor([&] { return kissPackets(tnc.in).size() >= 3; }));
    // Flushing sends what is held back for a time, such as a repeated ack, but it must not push
    // out messages still waiting for their turn.
    station.flushHeldBack();
    // The condition is never true, so this merely keeps events running for 300 ms, in which a
    // fourth frame would arrive.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(kissPackets(tnc.in).size(), 3);
}

// Objects are state and are caught up on after a connection, in their latest form; a message is
// not.
TEST_F(PortsTest, ObjectsSentBeforeTheTncIsUpGoOutOnceItIs)
{
    // A port number nobody listens on yet: the first connection fails.
    quint16 number = 0;
    {
        // The probe finds a free port number and gives it up at the end of the block. Connections
        // to it are refused until the test listens on the same number further down.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        number = probe.serverPort();
    }
    openWithShortDelays(defaultIni(), {QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(number)});
    // The port must be known to be down before the objects are plotted, or they could go out
    // directly and the test would show nothing.
    ASSERT_TRUE(waitFor(
        [&] { return station.ports().at(0)->state().phase == PortState::Phase::Reconnecting; }));
    EXPECT_TRUE(station.ports().at(0)->state().text().contains("reconnecting in"));
    EXPECT_FALSE(station.ports().at(0)->isUp());

    // The start-up's service object, then two changes of one object while down.
    record->setObjectName(QStringLiteral("GUIDEPOST"));
    record->setComment(QStringLiteral("Msg ?INFO to DL0GP for commands"));
    // The record is filled again for SHOP right after this call, and the GUIDEPOST object still
    // has to go out later under its own name.
    plotter->PlotObject(*record);
    record->setObjectName(QStringLiteral("SHOP"));
    record->setComment(QStringLiteral("Open 9-18"));
    plotter->PlotObject(*record);
    QString shop = QStringLiteral("SHOP");
    // SHOP is plotted and then killed while the port is down, so only the kill may be sent once
    // the link is there.
    plotter->KillObject(shop, 0);
    QString cs = QStringLiteral("DL1ABC"), path = QStringLiteral("WIDE1-1"),
            type = QStringLiteral("A");
    qint16 port = 1;
    addOn->SendMessage(cs, path, port, type, QStringLiteral("news, not state"));

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, number));
    QTcpSocket *tnc = nullptr;
    QByteArray in;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        tnc = server.nextPendingConnection();
        QObject::connect(tnc, &QTcpSocket::readyRead, [&] { in += tnc->readAll(); });
    });
    // The delays between attempts grow, so the connection gets a longer limit. The 300 ms
    // afterwards are for frames that should not come.
    ASSERT_TRUE(waitFor([&] { return kissPackets(in).size() >= 2; }, 8000));
    waitFor([] { return false; }, 300);

    QList<QByteArray> objects;
    // Eleven characters are the semicolon, the name padded to nine and the state: "SHOP" takes
    // five blanks, then "_" for killed where a live object has "*".
    for (const Packet &p : kissPackets(in))
        if (p.info.startsWith(';'))
            objects << p.info.left(11);
    // Each name once, in its latest state; the message waits for its own retry.
    EXPECT_EQ(objects, QList<QByteArray>({";GUIDEPOST*", ";SHOP     _"}));
    for (const Packet &p : kissPackets(in))
        EXPECT_FALSE(p.info.contains("news, not state"));
}

TEST_F(PortsTest, NothingGoesOutAsNocall)
{
    Peer tnc, is;
    QStringList logs;
    logSink = &logs;
    // The handler goes in before the station opens, so lines logged while the settings are read
    // are checked for the passcode too.
    const auto old = qInstallMessageHandler(collect);
    // The order fixes the indexes used below: the TNC is port 0 in the list, the APRS-IS server
    // port 1 and the loopback port 2.
    openStation("[STATION]\r\nCALLSIGN=NOCALL\r\n[APRS-IS]\r\nPASSCODE=12345\r\n",
                {QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(tnc.port()),
                 QStringLiteral("aprs-is:127.0.0.1:%1").arg(is.port()), "loopback"});
    ASSERT_TRUE(waitFor([&] { return tnc.client != nullptr; }));
    // The query is addressed to NOCALL itself, so the station has a reason to answer. The killed
    // object adds a transmission that nobody asked for.
    tnc.client->write(kissOf("DL1ABC-7>APRS::NOCALL   :?APRSS{9"));
    QString name = QStringLiteral("SHOP");
    plotter->KillObject(name, 0);
    waitFor([] { return false; }, 300);
    qInstallMessageHandler(old);
    logSink = nullptr;

    EXPECT_TRUE(tnc.in.isEmpty());
    EXPECT_EQ(is.connections, 0); // not even a login line
    // KISS hears but does not send; APRS-IS does not even connect.
    EXPECT_TRUE(station.ports().at(0)->state().text().contains("not a valid callsign"));
    EXPECT_TRUE(station.ports().at(1)->state().text().contains("not a valid callsign"));
    EXPECT_EQ(station.ports().at(0)->state().phase, PortState::Phase::ReceiveOnly);
    EXPECT_EQ(station.ports().at(1)->state().phase, PortState::Phase::Ended);
    // A port that only receives counts as up, one that has ended does not.
    EXPECT_TRUE(station.ports().at(0)->isUp());
    EXPECT_FALSE(station.ports().at(1)->isUp());
    // This also shows that the station did try to send, so the silence at the TNC comes from the
    // port's own rule.
    EXPECT_FALSE(takeSent().isEmpty()); // the loopback port is no network
    for (const QString &l : logs)
        EXPECT_FALSE(l.contains("12345")) << l.toStdString();
}

// The passcode really goes over the wire here, so its absence from the log is not just a matter of
// it being unused.
TEST_F(PortsTest, AprsIsLoginTrafficAndUnverifiedLogin)
{
    Peer is;
    QStringList logs;
    logSink = &logs;
    const auto old = qInstallMessageHandler(collect);
    openWithShortDelays(
        "[STATION]\r\nCALLSIGN=DL0GP\r\n[APRS-IS]\r\nPASSCODE=12345\r\nFILTER=r/52/-2/50\r\n",
        {QStringLiteral("aprs-is:127.0.0.1:%1").arg(is.port())});
    // The login line may come in pieces; it is complete at its line end.
    ASSERT_TRUE(waitFor([&] { return is.in.endsWith("\r\n"); }));
    EXPECT_EQ(is.in,
              QByteArray("user DL0GP pass 12345 vers UI-Guidepost 2.4.1 filter r/52/-2/50\r\n"));
    is.in.clear();
    // Both lines arrive in one write and the port has to split them. The first is a mere comment;
    // only the "logresp" line settles the login.
    is.client->write("# aprsc 2.1\r\n# logresp DL0GP verified, server T2TEST\r\n");
    ASSERT_TRUE(
        waitFor([&] { return station.ports().at(0)->state().text().startsWith("logged in"); }));
    EXPECT_EQ(station.ports().at(0)->state().phase, PortState::Phase::Up);
    is.client->write("DL1ABC-7>APRS,TCPIP*,qAC,T2TEST::DL0GP    :?APRSS{9\r\n");
    ASSERT_TRUE(waitFor([&] { return is.in.count('\n') >= 2; }));
    // On APRS-IS the packets carry TCPIP* as their path, not the WIDE elements used on the radio.
    EXPECT_EQ(is.in, QByteArray("DL0GP>APZGDP,TCPIP*::DL1ABC-7 :ack9\r\n"
                                "DL0GP>APZGDP,TCPIP*:>UI-Guidepost information point\r\n"));
    ASSERT_FALSE(dataLines.isEmpty());
    EXPECT_TRUE(dataLines.last().startsWith("*DL1ABC-7>APRS,TCPIP*,qAC,T2TEST <UI Port=1>:\r\n"));

    // After a loss the login is repeated; unverified, nothing is sent.
    is.client->disconnectFromHost();
    // The first login also ended in a line end, so the count of connections is needed as well. The
    // buffer was emptied when the second connection came, so what it holds now is the repeated
    // login.
    ASSERT_TRUE(waitFor([&] { return is.connections == 2 && is.in.endsWith("\r\n"); }));
    is.in.clear();
    is.client->write("# logresp DL0GP unverified, server T2TEST\r\n");
    ASSERT_TRUE(
        waitFor([&] { return station.ports().at(0)->state().text().contains("unverified"); }));
    // An unverified login keeps the link for receiving, and the query that follows must get
    // neither an ack nor an answer.
    EXPECT_EQ(station.ports().at(0)->state().phase, PortState::Phase::ReceiveOnly);
    is.client->write("DL1ABC-7>APRS,TCPIP*,qAC,T2TEST::DL0GP    :?APRSS{10\r\n");
    waitFor([] { return false; }, 200);
    EXPECT_TRUE(is.in.isEmpty());

    qInstallMessageHandler(old);
    logSink = nullptr;
    for (const QString &l : logs)
        EXPECT_FALSE(l.contains("12345")) << l.toStdString();
}

TEST_F(PortsTest, SilentAprsIsServerIsLeft)
{
    Peer is;
    openWithShortDelays(defaultIni(), {QStringLiteral("aprs-is:127.0.0.1:%1").arg(is.port())});
    auto *port = qobject_cast<AprsIsPort *>(station.ports().at(0));
    ASSERT_TRUE(port);
    port->setSilenceLimit(200);
    ASSERT_TRUE(waitFor([&] { return is.connections == 1; }));
    // The peer never writes and never closes, so a second connection can only mean that the port
    // gave up the silent one by itself.
    ASSERT_TRUE(waitFor([&] { return is.connections == 2; }));
}

// Writing to a pipe without a reader raises SIGPIPE, which ends a process by default. That the
// test goes on at all is part of what it shows.
TEST(StdioPortTest, OutputClosedByItsReaderEndsThePortInsteadOfTheProcess)
{
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    ::close(out[0]); // the reader of what goes on the air is gone
    // The port reads from in[0] and writes to out[1]. The test keeps in[1] open for now, so the
    // port cannot end because of its input.
    StdioPort port(1, in[0], out[1]);
    int ended = 0;
    QObject::connect(&port, &StationPort::inputEnded, [&] { ++ended; });
    port.open();
    Packet p;
    p.source = QStringLiteral("DL0GP");
    p.destination = QStringLiteral("APZGDP");
    p.info = ">status";
    EXPECT_FALSE(port.transmit(p));
    // The first packet runs into the broken pipe; the second shows that a port that has ended
    // refuses as well.
    EXPECT_FALSE(port.transmit(p));
    EXPECT_TRUE(waitFor([&] { return ended > 0; }));
    EXPECT_EQ(port.state().text(), QStringLiteral("standard output closed"));
    EXPECT_EQ(port.state().phase, PortState::Phase::Ended);
    ::close(in[1]); // the end of input afterwards ends nothing twice
    // Closing in[1] makes in[0] report its end. The event loop gets two rounds to deliver that,
    // and the count must still be 1.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 1);
    ::close(in[0]);
    ::close(out[1]);
}

// APRS-IS logins that must converge: a server that never answers the
// login, one that answers for another callsign, one that drops the link
// right after every answer.
class AprsIsLogin : public PortsTest
{
protected:
    // A server that answers every login line with `reply` (nothing when
    // empty) and then, when `dropAfter`, closes the connection.
    void serve(const QByteArray &reply, bool dropAfter)
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        // The lambda runs long after serve() has returned, so reply and dropAfter are captured by
        // value.
        QObject::connect(&server, &QTcpServer::newConnection, [this, reply, dropAfter] {
            QTcpSocket *c = server.nextPendingConnection();
            // Counts accepted connections, whether or not a login line follows.
            ++logins;
            c->write("# aprsc 2.1.10\r\n");
            QObject::connect(c, &QTcpSocket::readyRead, [this, c, reply, dropAfter] {
                const QByteArray in = c->readAll();
                received += in;
                // Packets sent after the login are kept in `received` but get no answer.
                if (!in.startsWith("user ") || reply.isEmpty())
                    return;
                c->write(reply);
                // disconnectFromHost() first sends what is still waiting to be written, so the
                // reply reaches the port before the link ends.
                if (dropAfter)
                    c->disconnectFromHost();
            });
        });
        openWithShortDelays("[STATION]\r\nCALLSIGN=DL0GP\r\n[APRS-IS]\r\nPASSCODE=12345\r\n",
                            {QStringLiteral("aprs-is:127.0.0.1:%1").arg(server.serverPort())});
        port = qobject_cast<AprsIsPort *>(station.ports().at(0));
        ASSERT_TRUE(port);
        // Must be well above the 30 ms between the comments of the first test, so that they arrive
        // several times within one wait for a login.
        port->setLoginLimit(150);
        QObject::connect(&station, &Station::portStateChanged,
                         [this](int, const PortState &s) { states << s.text(); });
    }
    QList<int> delays() const { return announcedDelays(states); }

    QTcpServer server;
    AprsIsPort *port = nullptr;
    int logins = 0;
    QByteArray received;
    QStringList states;
};

TEST_F(AprsIsLogin, ServerThatNeverRepliesIsLeftAndTriedAgainLaterEachTime)
{
    // Comments keep the link from looking silent, but no login reply comes.
    QTimer comments;
    QObject::connect(&comments, &QTimer::timeout, [this] {
        // A QTcpServer is the parent of the sockets it accepts, so old connections are found here
        // too and have to be skipped.
        for (QTcpSocket *c : server.findChildren<QTcpSocket *>())
            if (c->state() == QAbstractSocket::ConnectedState)
                c->write("# aprsc 2.1.10 16 Jan 2009 14:05:09 GMT T2TEST\r\n");
    });
    comments.start(30);
    serve(QByteArray(), false);
    ASSERT_TRUE(waitFor([&] { return delays().size() >= 3; }, 5000));
    // In units of 20 ms these are waits of 20, 40 and 80 ms. Further delays may have been
    // announced by now, hence only the first three.
    EXPECT_EQ(delays().mid(0, 3), (QList<int>{1, 2, 4}));
    EXPECT_GE(logins, 3);
    EXPECT_TRUE(states.filter(QStringLiteral("no login reply")).size() >= 3)
        << states.join('\n').toStdString();
    EXPECT_FALSE(port->verified());
}

TEST_F(AprsIsLogin, ReplyForAnotherCallsignIsNotALogin)
{
    serve("# logresp DL9XX verified, server T2TEST\r\n", false);
    // The server leaves the link open, so an announced delay means the port dropped it: the reply
    // for DL9XX did not count as one.
    ASSERT_TRUE(waitFor([&] { return !delays().isEmpty(); }, 5000));
    EXPECT_FALSE(port->verified());
    EXPECT_TRUE(states.filter(QStringLiteral("logged in")).isEmpty())
        << states.join('\n').toStdString();
    // Nothing is transmitted on the strength of it.
    QString to = QStringLiteral("DL1ABC"), path, type = QStringLiteral("A");
    qint16 n = 1;
    // `received` gathers the bytes of all connections, so the message would show up even if it
    // went out after another attempt.
    addOn->SendMessage(to, path, n, type, QStringLiteral("hello"));
    waitFor([] { return false; }, 100);
    EXPECT_FALSE(received.contains("hello"));
}

TEST_F(AprsIsLogin, ServerDroppingTheLinkAfterEachLoginGetsGrowingDelays)
{
    serve("# logresp DL0GP verified, server T2TEST\r\n", true);
    // Five delays make 1+2+4+8+16 = 31 units, or 620 ms of pure waiting. A verified login alone
    // must not set the delay back to one unit.
    ASSERT_TRUE(waitFor([&] { return delays().size() >= 5; }, 10000));
    // Each login worked, yet none stayed up: the delays keep growing.
    EXPECT_EQ(delays().mid(0, 5), (QList<int>{1, 2, 4, 8, 16}));
    EXPECT_GE(states.filter(QStringLiteral("logged in to")).size(), 4);
}

TEST_F(AprsIsLogin, ConnectionThatStayedUpStartsTheDelaysAgain)
{
    serve("# logresp DL0GP verified, server T2TEST\r\n", false);
    auto dropAll = [this] {
        // abort() closes at once from the server's side. Sockets of earlier rounds are still
        // children of the server, and for them it changes nothing.
        for (QTcpSocket *c : server.findChildren<QTcpSocket *>())
            c->abort();
    };
    // Up for a moment only, three times: 1, 2, 4.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(waitFor([&] { return logins == i && port->verified(); }, 5000)) << i;
        dropAll();
        // The round ends only when the port has noticed the loss and announced its delay, so drops
        // and delays match one to one.
        ASSERT_TRUE(waitFor([&] { return delays().size() == i; }, 5000));
    }
    EXPECT_EQ(delays(), (QList<int>{1, 2, 4}));
    // Up for longer than 60 units: the next loss waits one unit again.
    ASSERT_TRUE(waitFor([&] { return logins == 4 && port->verified(); }, 5000));
    // 61 units of 20 ms plus 100 ms are 1320 ms, past the limit of 60 units or 1200 ms. A link
    // lost sooner would have been followed by a delay of 8.
    waitFor([] { return false; }, 61 * delayUnitMs + 100);
    dropAll();
    ASSERT_TRUE(waitFor([&] { return delays().size() == 4; }, 5000));
    EXPECT_EQ(delays().last(), 1);
}

// A full pipe must neither block transmit() nor lose the newest packets; old ones that still wait
// are given up instead.
TEST(StdioPortTest, ReaderThatDoesNotReadLosesTheOldestOutputNeverTheLoop)
{
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    QStringList logs;
    logSink = &logs;
    const auto old = qInstallMessageHandler(collect);
    {
        // The inner block destroys the port while the handler still collects and before its
        // descriptors are closed.
        StdioPort port(1, in[0], out[1]);
        port.open();
        // Far more than the pipe and the port's queue hold; not a single
        // transmit may wait for the reader.
        constexpr int count = 20000;
        // A line has 84 to 88 bytes, so the whole run is about 1.75 MB, while a pipe on Linux
        // holds 64 KiB by default. Nothing is read and no events run during the loop.
        for (int i = 0; i < count; ++i) {
            Packet p;
            p.source = QStringLiteral("DL0GP");
            p.destination = QStringLiteral("APZGDP");
            p.info = ">status " + QByteArray::number(i) + ' ' + QByteArray(60, 's');
            // True means accepted, even where an older packet had to be dropped to make room.
            ASSERT_TRUE(port.transmit(p)) << i;
        }
        // The reader comes back and takes everything.
        ::fcntl(out[0], F_SETFL, O_NONBLOCK);
        QByteArray read;
        // Reading does not block, so the inner loop stops at an empty pipe and returns to the
        // event loop, which the port needs to write the rest of its queue. The newest packet is
        // never dropped, so its full text marks the end.
        ASSERT_TRUE(waitFor([&] {
            char buf[65536];
            ssize_t n;
            while ((n = ::read(out[0], buf, sizeof buf)) > 0)
                read.append(buf, n);
            return read.endsWith(">status " + QByteArray::number(count - 1) + ' '
                                 + QByteArray(60, 's') + '\n');
        }));
        QList<int> numbers;
        for (const QByteArray &line : read.split('\n')) {
            if (line.isEmpty())
                continue;
            // Packets are dropped as whole lines; a torn one would fail here.
            ASSERT_TRUE(line.startsWith("DL0GP>APZGDP:>status ")) << line.constData();
            // Split at blanks, the second part is the number: "DL0GP>APZGDP:>status 17 sss" gives
            // 17.
            numbers << line.split(' ').value(1).toInt();
        }
        // What went out first is there, then a gap: the oldest of what waited
        // made room for the newest.
        ASSERT_FALSE(numbers.isEmpty());
        EXPECT_EQ(numbers.first(), 0);
        int gaps = 0;
        for (qsizetype i = 1; i < numbers.size(); ++i) {
            ASSERT_GT(numbers[i], numbers[i - 1]);
            // Adds one for each jump: 0, 1, 2, 7, 8 would have a single gap. The numbers must also
            // rise, so nothing is repeated or reordered.
            gaps += numbers[i] != numbers[i - 1] + 1;
        }
        EXPECT_EQ(gaps, 1);
        EXPECT_EQ(numbers.last(), count - 1);
        // One warning covers the whole stretch, while each dropped packet gets its own line: sent
        // and dropped together make 20000.
        EXPECT_EQ(logs.filter(QStringLiteral("the far end does not read")).size(), 1);
        EXPECT_EQ(logs.filter(QStringLiteral("dropped unsent: DL0GP>APZGDP:>status")).size(),
                  count - numbers.size());
    }
    qInstallMessageHandler(old);
    logSink = nullptr;
    for (int fd : {in[0], in[1], out[0], out[1]})
        ::close(fd);
}
