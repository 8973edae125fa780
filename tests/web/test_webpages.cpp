// The console's newer pages over HTTP: the stations heard, traffic decoded
// (and checked against Dire Wolf's decode_aprs) and paged, a station's
// conversation and the reply box, statistics per station and port, the
// page language, the tile server and the files the pages load.

#include "station/codec/aprs.h"
#include "station/codec/packet.h"
#include "station/station.h"
#include "support/waitfor.h"
#include "web/webdecode.h"
#include "web/websettings.h"
#include "webfixture.h"

#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>

#include <cmath>
#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// Gives an empty string when the reply has no error field, so a check for a reason fails cleanly
// and the caller can print the reply.
QString error(const HttpReply &r)
{
    return r.json.value(QStringLiteral("error")).toString();
}

// Returns an empty object for a station that is not listed. Reading a field from it gives the
// default, so a check that a field is absent says nothing unless the station is also known to be
// in the list.
QJsonObject stationIn(const HttpReply &heard, const QString &call)
{
    for (const QJsonValue &v : heard.json.value(QStringLiteral("stations")).toArray())
        if (v.toObject().value(QStringLiteral("callsign")).toString() == call)
            return v.toObject();
    return {};
}

// Adds an object through the Objects page's API; the reply's status.
int addObject(WebFixture &web, const char *name, const char *text, const char *lat, const char *lon)
{
    // The position goes as APRS text in degrees and minutes: 5130.00N is 51 degrees 30 minutes, or
    // 51.5 in the replies, and 00200.00W is -2. Callers log in first and expect 200.
    return web
        .post(QStringLiteral("/api/objects/add"),
              {{QStringLiteral("name"), QString::fromUtf8(name)},
               {QStringLiteral("text"), QString::fromUtf8(text)},
               {QStringLiteral("lat"), QString::fromUtf8(lat)},
               {QStringLiteral("lon"), QString::fromUtf8(lon)}})
        .status;
}

QJsonObject message(const char *to, const char *text)
{
    return {{QStringLiteral("to"), QString::fromUtf8(to)},
            {QStringLiteral("text"), QString::fromUtf8(text)}};
}

} // namespace

TEST(WebPages, HeardStationsWithPositionDistanceBearingAndQueries)
{
    WebFixture web;
    ASSERT_TRUE(web.started());
    ASSERT_TRUE(web.login());
    ASSERT_EQ(addObject(web, "CAFE", "Tea", "5130.00N", "00200.00W"), 200);
    // One degree north of the station (5130.00N 00200.00W): 111.2 km at 0 degrees.
    web.hear("G4ABC>APRS,WIDE1-1:!5230.00N/00200.00W-Home");
    // An APRS message pads the addressee to nine characters, hence the spaces after NOCALL. The 1
    // after the brace is the message number. CAFE was added above so that this query has an object
    // to answer with.
    web.hear("G4ABC>APRS,WIDE1-1::NOCALL   :?CAFE{1");
    // A later object of its own does not move it.
    web.hear("G4ABC>APRS:;SHOP     *301200z4000.00N/01000.00E-Shop");
    // The fourth packet for G4ABC after the position, the query and the object. If case mattered,
    // the list would hold four stations and the count would be 3.
    web.hear("g4abc>APRS:>lower case is the same station");
    // Compressed position east of the station.
    web.hear("M0XYZ>APRS:=/5L!!<*e7>7P[");
    // Heard last and without a position, so it serves two checks below: no distance is given, and
    // it heads the list.
    web.hear("2E0AAA>APRS:>No position");

    const HttpReply r = web.get(QStringLiteral("/api/heard"));
    ASSERT_EQ(r.status, 200) << r.text();
    EXPECT_EQ(r.json.value(QStringLiteral("stations")).toArray().size(), 3);
    const QJsonObject g4 = stationIn(r, QStringLiteral("G4ABC"));
    EXPECT_EQ(g4.value(QStringLiteral("packets")).toInt(), 4);
    EXPECT_EQ(g4.value(QStringLiteral("port")).toInt(), 1);
    EXPECT_EQ(g4.value(QStringLiteral("portName")).toString(), QStringLiteral("loopback"));
    EXPECT_FALSE(g4.contains(QStringLiteral("channel"))) << "loopback has no KISS channels";
    // 5230.00N is 52 + 30/60 = 52.5. The object sent later lies at 40 degrees north, so this also
    // shows that the sender kept its own position.
    EXPECT_DOUBLE_EQ(g4.value(QStringLiteral("lat")).toDouble(), 52.5);
    EXPECT_NEAR(g4.value(QStringLiteral("distanceKm")).toDouble(), 111.2, 0.1);
    EXPECT_NEAR(g4.value(QStringLiteral("bearing")).toDouble(), 0.0, 0.01);
    EXPECT_TRUE(g4.value(QStringLiteral("last")).toString().endsWith(u'Z'));
    const QJsonArray asked = g4.value(QStringLiteral("asked")).toArray();
    // Of the four packets only the message to the station is a query, so the others must not
    // appear here.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).toObject().value(QStringLiteral("command")).toString(),
              QStringLiteral("?CAFE"));
    EXPECT_EQ(asked.at(0).toObject().value(QStringLiteral("answered")).toArray().first().toString(),
              QStringLiteral("CAFE"));

    const QJsonObject m0 = stationIn(r, QStringLiteral("M0XYZ"));
    // The compressed form is base-91 text instead of degrees and minutes, so the result is
    // compared within 0.01 degree.
    EXPECT_NEAR(m0.value(QStringLiteral("lat")).toDouble(), 49.5, 0.01);
    EXPECT_NEAR(m0.value(QStringLiteral("lon")).toDouble(), -72.75, 0.01);
    EXPECT_FALSE(stationIn(r, QStringLiteral("2E0AAA")).contains(QStringLiteral("distanceKm")));
    // The one heard last comes first.
    EXPECT_EQ(r.json.value(QStringLiteral("stations"))
                  .toArray()
                  .first()
                  .toObject()
                  .value(QStringLiteral("callsign")),
              QStringLiteral("2E0AAA"));
}

TEST(WebPages, HeardGivesTheKissChannelAndStillListsWhatTheStationsListForgot)
{
    // Listening without a port number gets a free one from the system. Closing the server again
    // leaves a port where nobody answers, so the KISS port is configured but has no TNC behind it.
    QTcpServer unused;
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const quint16 closed = unused.serverPort();
    unused.close();
    WebFixture web(
        {}, {QStringLiteral("loopback"), QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(closed)});
    ASSERT_TRUE(web.started());
    ASSERT_TRUE(web.login());
    // The text form of a packet has no place for a KISS channel, so it is set on the parsed
    // packet, which then goes straight to the station. Ports count from 1 in the order given:
    // loopback is 1, the KISS port 2.
    auto onChannel3 = parseTnc2("G4ABC>APRS:!5230.00N/00200.00W-Home");
    ASSERT_TRUE(onChannel3);
    onChannel3->channel = 3;
    web.runtime->station().handleReceived(2, *onChannel3);
    web.hear("M0XYZ>APRS:!5130.00N/00100.00W-Here");

    HttpReply r = web.get(QStringLiteral("/api/heard"));
    ASSERT_EQ(r.status, 200) << r.text();
    QJsonObject g4 = stationIn(r, QStringLiteral("G4ABC"));
    EXPECT_EQ(g4.value(QStringLiteral("port")).toInt(), 2);
    // The default of -1 tells a missing channel from channel 0.
    EXPECT_EQ(g4.value(QStringLiteral("channel")).toInt(-1), 3) << r.text();
    EXPECT_EQ(g4.value(QStringLiteral("lastLine")).toString(),
              QStringLiteral("G4ABC>APRS:!5230.00N/00200.00W-Home"));
    EXPECT_FALSE(stationIn(r, QStringLiteral("M0XYZ")).contains(QStringLiteral("channel")));

    // A day on, the station's own list has forgotten both; the history has not.
    QDateTime later = QDateTime::currentDateTimeUtc().addSecs(25 * 3600);
    // The clock reads the variable by reference, and tick() makes the station act on the new time.
    // The assertion that its list is empty matters: only then do the entries below have to come
    // from the history.
    web.runtime->station().setClock([&later] { return later; });
    web.runtime->station().tick();
    ASSERT_TRUE(web.runtime->station().heardStations().isEmpty());
    r = web.get(QStringLiteral("/api/heard"));
    ASSERT_EQ(r.status, 200) << r.text();
    EXPECT_EQ(r.json.value(QStringLiteral("stations")).toArray().size(), 2) << r.text();
    g4 = stationIn(r, QStringLiteral("G4ABC"));
    EXPECT_EQ(g4.value(QStringLiteral("port")).toInt(), 2);
    EXPECT_EQ(g4.value(QStringLiteral("packets")).toInt(), 1);
    EXPECT_DOUBLE_EQ(g4.value(QStringLiteral("lat")).toDouble(), 52.5);
    EXPECT_FALSE(g4.contains(QStringLiteral("channel"))) << "the history keeps no channel";
    EXPECT_NEAR(stationIn(r, QStringLiteral("M0XYZ")).value(QStringLiteral("lon")).toDouble(), -1.0,
                1e-9);
}

TEST(WebPages, TheReplyBoxChecksSendsThroughTheQueueAndSeesTheAck)
{
    {
        // The station on NOCALL may not transmit: refused with the reason.
        WebFixture nocall;
        // The default fixture has NOCALL as its callsign, as the reason in the reply shows.
        ASSERT_TRUE(nocall.started());
        ASSERT_TRUE(nocall.login());
        const HttpReply r = nocall.post(QStringLiteral("/api/message"), message("G4ABC", "Hello"));
        EXPECT_EQ(r.status, 409);
        EXPECT_TRUE(error(r).contains(QLatin1String("NOCALL"))) << r.text();
        // A refusal must leave nothing in the queue, or the message could go out later, once
        // transmitting is allowed.
        EXPECT_TRUE(nocall.runtime->station().waitingMessages().isEmpty());
    }
    {
        // A valid callsign, but its only port (a TNC nobody listens for) is not up.
        QTcpServer unused;
        // Again a port that was free a moment ago and is closed now. The callsign is valid here,
        // so the missing port is the only reason left, and the whole error text is compared.
        ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
        const quint16 closed = unused.serverPort();
        unused.close();
        WebFixture down({}, {QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(closed)},
                        "CALLSIGN=DL0GP\r\n");
        ASSERT_TRUE(down.started());
        ASSERT_TRUE(down.login());
        const HttpReply r = down.post(QStringLiteral("/api/message"), message("G4ABC", "Hello"));
        EXPECT_EQ(r.status, 409);
        EXPECT_EQ(error(r), QStringLiteral("The station may not transmit: no port is up"));
    }
    WebFixture web({}, {QStringLiteral("loopback")}, "CALLSIGN=DL0GP\r\n");
    ASSERT_TRUE(web.started());
    // Sent before the login on purpose: the same request gives 401 without a session and, on the
    // next try, 403 with a session but with the last argument false. Neither may reach the checks
    // of the message itself.
    EXPECT_EQ(web.post(QStringLiteral("/api/message"), message("G4ABC", "Hello")).status, 401);
    ASSERT_TRUE(web.login());
    EXPECT_EQ(web.post(QStringLiteral("/api/message"), message("G4ABC", "Hello"), false).status,
              403);
    const struct
    {
        // Each row breaks one rule. An SSID ends at 15, so -16 is not a callsign; NOCALL is well
        // formed but refused as an addressee; three spaces count as empty, so the text is judged
        // after trimming.
        const char *to, *text, *why;
    } refused[] = {
        {"", "Hello", "Not a callsign"},
        {"G4ABC-16", "Hello", "Not a callsign"},
        {"G4 ABC", "Hello", "Not a callsign"},
        {"NOCALL", "Hello", "Not a callsign"},
        {"G4ABC", "", "The message is empty"},
        {"G4ABC", "   ", "The message is empty"},
        {"G4ABC", "line\nbreak", "control characters"},
    };
    for (const auto &c : refused) {
        const HttpReply r = web.post(QStringLiteral("/api/message"), message(c.to, c.text));
        EXPECT_EQ(r.status, 400) << c.to << " / " << c.text;
        EXPECT_TRUE(error(r).contains(QLatin1String(c.why))) << r.text();
    }
    // Too long for a message. The temporary byte array lives until the end of the whole
    // expression, and message() has copied it into a QString by then.
    EXPECT_EQ(web.post(QStringLiteral("/api/message"),
                       message("G4ABC", QString(202, u'x').toUtf8().constData()))
                  .status,
              400);
    EXPECT_TRUE(web.runtime->station().waitingMessages().isEmpty());

    QList<QByteArray> sent;
    // Connected after the refused posts and before the first packet, so the list holds what the
    // station transmits from here on. Received packets pass through the same signal and are left
    // out.
    QObject::connect(&web.runtime->station(), &Station::packetLogged,
                     [&sent](int, bool transmitted, const Packet &p) {
                         if (transmitted)
                             sent << p.info;
                     });
    // Makes the station hear G4ABC on port 1 before the reply is sent, which is what the port in
    // the answer rests on. It also gives the conversation its first two lines, the query and its
    // ack.
    web.hear("G4ABC>APRS::DL0GP    :?INFO{3");
    // Lower case and outer spaces are there to be cleaned up: the search below finds the message
    // only as "See you" to G4ABC.
    const HttpReply ok = web.post(QStringLiteral("/api/message"), message("g4abc", " See you "));
    ASSERT_EQ(ok.status, 200) << ok.text();
    EXPECT_EQ(ok.json.value(QStringLiteral("port")).toInt(), 1) << "where it was heard";
    QString number;
    // The list also holds the ack of the query, so text and addressee are both compared before the
    // number is taken. The number is needed later to acknowledge the message.
    for (const QByteArray &info : sent)
        if (const auto m = aprs::parseMessage(info))
            if (m->text == QLatin1String("See you") && m->addressee == QLatin1String("G4ABC"))
                number = m->number;
    ASSERT_FALSE(number.isEmpty()) << "numbered, through the message queue";
    ASSERT_EQ(web.runtime->station().waitingMessages().size(), 1);

    // Fetches the conversation anew on each call, so it shows the state at that moment, and gives
    // an empty object if the line is missing. EXPECT is used because ASSERT returns without a
    // value and cannot stand in a lambda that returns one.
    auto ours = [&] {
        const HttpReply c = web.get(QStringLiteral("/api/conversation?call=G4ABC"));
        EXPECT_EQ(c.status, 200) << c.text();
        for (const QJsonValue &v : c.json.value(QStringLiteral("lines")).toArray())
            if (v.toObject().value(QStringLiteral("text")).toString() == QLatin1String("See you"))
                return v.toObject();
        return QJsonObject();
    };
    EXPECT_TRUE(ours().value(QStringLiteral("waiting")).toBool());
    EXPECT_EQ(ours().value(QStringLiteral("number")).toString(), number);
    // The ack must carry the number the station gave the message; that is how it finds the waiting
    // message and takes it out of the queue.
    web.hear("G4ABC>APRS::DL0GP    :ack" + number.toLatin1());
    EXPECT_TRUE(ours().value(QStringLiteral("acked")).toBool());
    // The field is dropped once the message is acknowledged; it does not stay behind as false.
    EXPECT_FALSE(ours().contains(QStringLiteral("waiting")));
    EXPECT_TRUE(web.runtime->station().waitingMessages().isEmpty());

    const HttpReply c = web.get(QStringLiteral("/api/conversation?call=G4ABC"));
    QStringList types;
    for (const QJsonValue &v : c.json.value(QStringLiteral("lines")).toArray())
        types << v.toObject().value(QStringLiteral("direction")).toString() + u' '
                     + v.toObject().value(QStringLiteral("type")).toString();
    // The query, our ack of it, our message and its ack, in order.
    EXPECT_EQ(types.mid(0, 2), (QStringList{QStringLiteral("RX query"), QStringLiteral("TX ack")}));
    // Only the two lines at each end are compared, so whatever the station sends in answer to
    // ?INFO may stand between them.
    EXPECT_EQ(types.mid(types.size() - 2),
              (QStringList{QStringLiteral("TX message"), QStringLiteral("RX ack")}));
    // The posts refused above do not count, though several were addressed to G4ABC.
    EXPECT_EQ(c.json.value(QStringLiteral("sentFromConsole")).toInt(), 1);
    // The %20 is a space once decoded, so this is no callsign and is refused like those in the
    // table.
    EXPECT_EQ(web.get(QStringLiteral("/api/conversation?call=bad%20call")).status, 400);
}

TEST(WebPages, TheStationsCopiesOfAMessageAreCountedAndAGiveUpShown)
{
    WebFixture web({}, {QStringLiteral("loopback")}, "CALLSIGN=DL0GP\r\n");
    ASSERT_TRUE(web.started());
    ASSERT_TRUE(web.login());
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The station reads this variable by reference, so moving it forward makes retries due without
    // any real waiting.
    web.runtime->station().setClock([&now] { return now; });
    ASSERT_EQ(web.post(QStringLiteral("/api/message"), message("G4ABC", "Anyone there")).status,
              200);
    // Retries until the queue gives up.
    for (int i = 0; i < 60 && !web.runtime->station().waitingMessages().isEmpty(); ++i) {
        // Sixty steps of 120 seconds cover two hours of station time. The limit keeps a queue that
        // never empties from looping forever; the assertion after the loop then fails.
        now = now.addSecs(120);
        web.runtime->station().tick();
    }
    ASSERT_TRUE(web.runtime->station().waitingMessages().isEmpty());
    const HttpReply c = web.get(QStringLiteral("/api/conversation?call=G4ABC"));
    const QJsonArray lines = c.json.value(QStringLiteral("lines")).toArray();
    // The retries are folded into one line with a count. The exact number depends on the retry
    // schedule, so the test asks only for more than one.
    ASSERT_EQ(lines.size(), 1) << c.text();
    EXPECT_GT(lines.at(0).toObject().value(QStringLiteral("copies")).toInt(), 1);
    EXPECT_TRUE(lines.at(0).toObject().value(QStringLiteral("givenUp")).toBool());
}

TEST(WebPages, TrafficIsDecodedAsDecodeAprsReadsIt)
{
    const struct
    {
        // The two words differ on purpose: type is the name the console uses, and decodeAprs is
        // what the other program prints for the same line. A Mic-E packet, for example, is a
        // position here and MIC-E there.
        const char *line, *type, *decodeAprs; // decode_aprs's first word(s)
    } cases[] = {
        {"G4ABC>APRS,WIDE1-1:!5130.00N/00200.00W-Test", "position", "Position"},
        {"G4ABC>APRS:=/5L!!<*e7>7P[", "position", "Position"},
        {"G4ABC>APRS:@301200z5129.10N/00202.20W>moving", "position", "Position"},
        {"G4ABC>T2SP0W,WIDE1-1:`(_fn\"Oj/]test", "position", "MIC-E"},
        {"G4ABC>APRS::DL0GP    :?INFO{5", "query", "Directed Station Query"},
        {"G4ABC>APRS::DL0GP    :Hello there{6", "message", "APRS Message"},
        {"G4ABC>APRS::DL0GP    :ack5", "ack", "ACK"},
        {"G4ABC>APRS::DL0GP    :rej5", "rej", "REJ"},
        {"G4ABC>APRS:;SHOP     *301200z5130.00N/00200.00W-shop", "object", "Object"},
        {"G4ABC>APRS:)AID #2!4903.50N/07201.75WA", "item", "Item"},
        {"G4ABC>APRS:>status here", "status", "Status Report"},
        {"G4ABC>APRS:_10090556c220s004g005t077r000p000P000h50b09900wRSW", "weather",
         "Positionless Weather Report"},
        {"G4ABC>APRS:@301200z5129.10N/00202.20W_220/004g005t077", "weather", "Weather Report"},
        {"G4ABC>APRS:T#005,199,000,255,073,123,01101001", "telemetry", "Telemetry"},
        {"G4ABC>APRS:}W1AW>APRS,TCPIP,G4ABC*:>hi", "thirdparty", "Third Party"},
        {"G4ABC>APRS:?APRS?", "query", "General Query"},
    };
    // Empty when the program is not on the PATH. The loop then checks only the type and the
    // sender, so the test also passes on machines without Dire Wolf.
    const QString decoder = QStandardPaths::findExecutable(QStringLiteral("decode_aprs"));
    for (const auto &c : cases) {
        const DecodedPacket d = decodeLine(QString::fromUtf8(c.line));
        EXPECT_EQ(d.type, QLatin1String(c.type)) << c.line;
        // This holds for the third-party line too: the sender is the station that relayed it, not
        // W1AW inside.
        EXPECT_EQ(d.from, QStringLiteral("G4ABC")) << c.line;
        if (decoder.isEmpty())
            continue;
        // A new process for each line, so the output read below belongs to this line alone.
        // Closing its input makes it finish.
        QProcess p;
        p.start(decoder, {});
        p.write(QByteArray(c.line) + '\n');
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(10000));
        // Without the colours: its verdict, then the position as "N 51 30.0000, W 002 00.0000".
        const QString out = QString::fromUtf8(p.readAllStandardOutput())
                                .remove(
                                    QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*[A-Za-z]")));
        // The newline in front means the verdict has to begin a line; the same word further along
        // in the output does not count.
        EXPECT_TRUE(out.contains(u'\n' + QLatin1String(c.decodeAprs))) << c.line << "\n"
                                                                       << out.toStdString();
        const QRegularExpression at(
            QStringLiteral("([NS]) (\\d+) ([\\d.]+), ([EW]) (\\d+) ([\\d.]+)"));
        const auto m = at.match(out);
        // Both decoders must agree on whether there is a position at all. It has to be ASSERT,
        // because the optional values are dereferenced below and must not be empty there.
        ASSERT_EQ(m.hasMatch(), d.lat.has_value()) << c.line << "\n" << out.toStdString();
        if (m.hasMatch()) {
            // Minutes become a fraction of a degree and S or W turns the sign: N 51 30.0000 gives
            // 51 + 30/60 = 51.5, and W 002 00.0000 gives -2.
            const double lat = (m.captured(2).toDouble() + m.captured(3).toDouble() / 60)
                               * (m.captured(1) == QLatin1String("S") ? -1 : 1);
            const double lon = (m.captured(5).toDouble() + m.captured(6).toDouble() / 60)
                               * (m.captured(4) == QLatin1String("W") ? -1 : 1);
            EXPECT_NEAR(*d.lat, lat, 1e-4) << c.line;
            EXPECT_NEAR(*d.lon, lon, 1e-4) << c.line;
        }
    }
    // The parts a page shows.
    const DecodedPacket m = decodeLine(QStringLiteral("G4ABC>APRS::DL0GP    :Hello there{6"));
    // The padding of the addressee is gone, and the brace with the number is cut from the text.
    EXPECT_EQ(m.to, QStringLiteral("DL0GP"));
    EXPECT_EQ(m.text, QStringLiteral("Hello there"));
    EXPECT_EQ(m.number, QStringLiteral("6"));
    const DecodedPacket o = decodeLine(
        QStringLiteral("G4ABC>APRS:;SHOP     *301200z5130.00N/00200.00W-shop"));
    // The name loses its padding to nine characters, and the text starts after the symbol code
    // that follows the position.
    EXPECT_EQ(o.name, QStringLiteral("SHOP"));
    EXPECT_EQ(o.text, QStringLiteral("shop"));
    EXPECT_EQ(decodeLine(QStringLiteral("not a packet")).type, QStringLiteral("other"));
    // It begins like a position but holds none, so it must come out as other and not as a position
    // without coordinates.
    EXPECT_EQ(decodeLine(QStringLiteral("G4ABC>APRS:!99x")).type, QStringLiteral("other"));
}

TEST(WebPages, TrafficFilteredByTypePagedBackAndTheLineKeptAsItWas)
{
    WebFixture web;
    ASSERT_TRUE(web.started());
    ASSERT_TRUE(web.login());
    for (int i = 0; i < 30; ++i) {
        // Status and position lines alternate, so a page of one type has to be gathered from among
        // packets of the other. The limit must count the matching lines, not the lines looked at.
        web.hear(QStringLiteral("G4ABC>APRS:>status %1").arg(i).toLatin1());
        web.hear("M0XYZ>APRS:!5130.00N/00200.00W-pos");
    }
    web.hear("G4ABC>APRS:>two  spaces   kept");
    EXPECT_EQ(web.get(QStringLiteral("/api/traffic?type=nonsense")).status, 400);

    HttpReply r = web.get(QStringLiteral("/api/traffic?type=status&limit=20"));
    ASSERT_EQ(r.status, 200);
    QJsonArray a = r.json.value(QStringLiteral("packets")).toArray();
    ASSERT_EQ(a.size(), 20);
    // Oldest first; the newest is the last line heard, exactly as it was.
    EXPECT_EQ(a.last().toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("G4ABC>APRS:>two  spaces   kept"));
    EXPECT_EQ(a.last().toObject().value(QStringLiteral("comment")).toString(),
              QStringLiteral("two  spaces   kept"));
    // Kept to compare with the second page, which must not repeat any of these lines.
    QStringList seen;
    for (const QJsonValue &v : a) {
        EXPECT_EQ(v.toObject().value(QStringLiteral("type")).toString(), QStringLiteral("status"));
        seen << v.toObject().value(QStringLiteral("text")).toString();
    }
    // The cursor for the next older page, passed back as before. It is above 0 while older lines
    // remain and 0 on the last page.
    const qint64 next = r.json.value(QStringLiteral("next")).toInteger();
    ASSERT_GT(next, 0);
    r = web.get(QStringLiteral("/api/traffic?type=status&limit=20&before=%1").arg(next));
    a = r.json.value(QStringLiteral("packets")).toArray();
    // The first page took the line with the spaces and statuses 29 down to 11, 20 in all. That
    // leaves statuses 0 to 10, so 31 - 20 = 11, beginning with status 0.
    ASSERT_EQ(a.size(), 11) << "31 status lines in all";
    EXPECT_EQ(r.json.value(QStringLiteral("next")).toInteger(), 0);
    EXPECT_EQ(a.first().toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("G4ABC>APRS:>status 0"));
    for (const QJsonValue &v : a)
        EXPECT_FALSE(seen.contains(v.toObject().value(QStringLiteral("text")).toString()));

    // Type, callsign and limit work together, and the callsign matches in lower case.
    r = web.get(QStringLiteral("/api/traffic?type=position&call=m0xyz&limit=5"));
    a = r.json.value(QStringLiteral("packets")).toArray();
    ASSERT_EQ(a.size(), 5);
    EXPECT_DOUBLE_EQ(a.first().toObject().value(QStringLiteral("lat")).toDouble(), 51.5);
    EXPECT_DOUBLE_EQ(a.first().toObject().value(QStringLiteral("lon")).toDouble(), -2.0);
}

TEST(WebPages, StatisticsPerStationAndPort)
{
    WebFixture web;
    ASSERT_TRUE(web.started());
    ASSERT_TRUE(web.login());
    // Three queries from two stations. M0XYZ uses number 1 again, which must not be taken for a
    // repeat of G4ABC's message.
    web.hear("G4ABC>APRS::NOCALL   :?INFO{1");
    web.hear("G4ABC>APRS::NOCALL   :?INFO{2");
    web.hear("M0XYZ>APRS::NOCALL   :?INFO{1");
    const HttpReply r = web.get(QStringLiteral("/api/statistics/stations"));
    ASSERT_EQ(r.status, 200);
    const QJsonArray senders = r.json.value(QStringLiteral("senders24h")).toArray();
    ASSERT_EQ(senders.size(), 2) << r.text();
    // The callsign comes in a field called command. The station with more queries stands first,
    // with 2 against 1.
    EXPECT_EQ(senders.at(0).toObject().value(QStringLiteral("command")).toString(),
              QStringLiteral("G4ABC"));
    EXPECT_EQ(senders.at(0).toObject().value(QStringLiteral("count")).toInt(), 2);
    const QJsonArray ports = r.json.value(QStringLiteral("ports24h")).toArray();
    ASSERT_EQ(ports.size(), 1);
    EXPECT_EQ(ports.at(0).toObject().value(QStringLiteral("received")).toInt(), 3);
    // At least one ack per query; the answers to them may add more, so there is no exact number.
    EXPECT_GE(ports.at(0).toObject().value(QStringLiteral("sent")).toInt(), 3) << "the acks";
}

TEST(WebPages, LanguageFromAcceptLanguage)
{
    const struct
    {
        // The highest q among en, de and fr wins, whatever the order, and a language without q
        // counts as 1. With es not on offer, fr at 0.5 beats de at 0.4. An unreadable q rules its
        // entry out, and English is the fallback.
        const char *header, *lang;
    } cases[] = {
        {"", "en"},
        {"de-DE,de;q=0.9,en;q=0.8", "de"},
        {"fr-CH, fr;q=0.9, en;q=0.8, de;q=0.7", "fr"},
        {"en-GB,en;q=0.9,de;q=0.8", "en"},
        {"es-ES,es;q=0.9,fr;q=0.5,de;q=0.4", "fr"},
        {"de;q=0.3,fr;q=0.6", "fr"},
        {"ja", "en"},
        {"de;q=abc,fr;q=0.1", "fr"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pageLanguage(c.header), QLatin1String(c.lang)) << c.header;

    WebFixture web;
    ASSERT_TRUE(web.started());
    // The request is built by hand to set the header. There is no login, so the language must
    // already be right on the page a visitor gets first.
    QNetworkRequest req(QUrl(web.base() + QStringLiteral("/")));
    req.setRawHeader("Accept-Language", "fr-FR,fr;q=0.9");
    QNetworkReply *reply = web.net->get(req);
    ASSERT_TRUE(waitFor([reply] { return reply->isFinished(); }));
    EXPECT_TRUE(reply->readAll().contains("<html lang=\"fr\">"));
    reply->deleteLater();
}

TEST(WebPages, TileServerWidensTheImageSourcesToItsHostOnly)
{
    const struct
    {
        // An empty origin means the template is refused: a placeholder is missing, the scheme is
        // not http or https, a user name is given, or the host holds other characters. A semicolon
        // would end the image directive and begin another. A port stays part of the origin.
        const char *tiles, *origin;
    } cases[] = {
        {"https://tile.example.org/{z}/{x}/{y}.png", "https://tile.example.org"},
        {"http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png", "http://127.0.0.1:8080"},
        {"https://tile.example.org/{z}/{x}.png", ""},
        {"ftp://tile.example.org/{z}/{x}/{y}.png", ""},
        {"https://user@tile.example.org/{z}/{x}/{y}.png", ""},
        {"https://tile.example.org; script-src *;/{z}/{x}/{y}", ""},
        {"javascript:alert(1)//{z}{x}{y}", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tileOrigin(QString::fromLatin1(c.tiles), nullptr), QLatin1String(c.origin))
            << c.tiles;

    // Without a tile server the list of image sources ends after data:, as the semicolon in the
    // compared text shows.
    WebFixture plain;
    ASSERT_TRUE(plain.started());
    EXPECT_TRUE(plain.get(QStringLiteral("/"))
                    .header("Content-Security-Policy")
                    .contains("img-src 'self' data:;"));
    WebFixture tiled("TILES=https://tile.example.org/{z}/{x}/{y}.png\r\n");
    ASSERT_TRUE(tiled.started());
    const QByteArray csp = tiled.get(QStringLiteral("/")).header("Content-Security-Policy");
    EXPECT_TRUE(csp.contains("img-src 'self' data: https://tile.example.org;"))
        << csp.toStdString();
    // The tile server may supply images only; the rule for scripts stays as it was.
    EXPECT_TRUE(csp.contains("script-src 'self';")) << csp.toStdString();
    ASSERT_TRUE(tiled.login());
    // The page gets the whole template with its placeholders, while the policy above names only
    // the origin.
    EXPECT_EQ(tiled.get(QStringLiteral("/api/map?w=100&h=50"))
                  .json.value(QStringLiteral("tiles"))
                  .toString(),
              QStringLiteral("https://tile.example.org/{z}/{x}/{y}.png"));
}

TEST(WebPages, TheMapsEdgesAndPositionsInDegrees)
{
    WebFixture web;
    ASSERT_TRUE(web.started());
    ASSERT_TRUE(web.login());
    // 5241.00N is 52 + 41/60 = 52.6833 and 00230.00W is -(2 + 30/60) = -2.5, the values expected
    // below.
    ASSERT_EQ(addObject(web, "CAFE", "Tea", "5241.00N", "00230.00W"), 200);
    // Two to one, the same shape as 360 by 180 degrees, so the world map fills the size asked for
    // and its edges are round numbers.
    const HttpReply r = web.get(QStringLiteral("/api/map?w=2048&h=1024"));
    ASSERT_EQ(r.status, 200);
    // The world map: west and south negative, as the page's map counts them.
    EXPECT_EQ(r.json.value(QStringLiteral("west")).toDouble(), -180.0);
    EXPECT_EQ(r.json.value(QStringLiteral("east")).toDouble(), 180.0);
    EXPECT_EQ(r.json.value(QStringLiteral("north")).toDouble(), 90.0);
    EXPECT_EQ(r.json.value(QStringLiteral("south")).toDouble(), -90.0);
    const QJsonObject o = r.json.value(QStringLiteral("objects")).toArray().first().toObject();
    EXPECT_NEAR(o.value(QStringLiteral("lat")).toDouble(), 52.6833, 1e-3);
    EXPECT_NEAR(o.value(QStringLiteral("lon")).toDouble(), -2.5, 1e-3);
    const QJsonObject st = r.json.value(QStringLiteral("station")).toObject();
    EXPECT_EQ(st.value(QStringLiteral("lat")).toDouble(), 51.5);
    EXPECT_EQ(st.value(QStringLiteral("lon")).toDouble(), -2.0);
}

TEST(WebPages, ThePagesFilesAndLeafletWithItsLicenceAreServed)
{
    WebFixture web;
    ASSERT_TRUE(web.started());
    const struct
    {
        const char *path, *mime;
    } files[] = {
        {"/static/app.js", "text/javascript"},
        {"/static/js/map.js", "text/javascript"},
        {"/static/vendor/leaflet/leaflet.js", "text/javascript"},
        {"/static/vendor/leaflet/leaflet.css", "text/css"},
        {"/static/vendor/leaflet/images/layers.png", "image/png"},
        {"/static/vendor/leaflet/LICENSE", "text/plain"},
    };
    for (const auto &f : files) {
        const HttpReply r = web.get(QString::fromLatin1(f.path));
        EXPECT_EQ(r.status, 200) << f.path;
        // Only the beginning is compared, so a character set may follow the type.
        EXPECT_TRUE(r.header("Content-Type").startsWith(f.mime)) << f.path;
    }
    EXPECT_TRUE(web.get(QStringLiteral("/static/vendor/leaflet/LICENSE"))
                    .body.contains("Volodymyr Agafonkin"));
    // Paths that must not be found: the page under its file name, a path that climbs out of the
    // directory, a directory itself and a file that is not among those served.
    for (const char *p : {"/static/index.html", "/static/../webserver.cpp", "/static/js/",
                          "/static/vendor/leaflet/leaflet.js.map"})
        EXPECT_EQ(web.get(QString::fromLatin1(p)).status, 404) << p;
    // Every module the page loads is one the server has.
    const QByteArray app = web.get(QStringLiteral("/static/app.js")).body;
    // Matches only imports written in this form, with lower-case letters and digits in the name.
    // It reads app.js alone; what the modules import themselves is not followed.
    const QRegularExpression import(QStringLiteral("from '\\./(js/[a-z0-9]+\\.js)'"));
    int modules = 0;
    for (auto it = import.globalMatch(QString::fromUtf8(app)); it.hasNext(); ++modules) {
        const QString path = QStringLiteral("/static/") + it.next().captured(1);
        EXPECT_EQ(web.get(path).status, 200) << path.toStdString();
    }
    // Guards the loop above: if the pattern stopped matching, no path would be requested and the
    // test would pass without checking anything.
    EXPECT_GE(modules, 8);
}

TEST(WebPages, AConversationShowsWhatWasAnsweredAndWhatTheLoopGuardRefused)
{
    // One answer is allowed within the window, so the first query uses it up and the second meets
    // the guard.
    WebFixture web({}, {QStringLiteral("loopback")},
                   "CALLSIGN=DL0GP\r\n\r\n[LOOPGUARD]\r\nANSWERS=1\r\nWINDOW=600\r\n");
    ASSERT_TRUE(web.started());
    ASSERT_TRUE(web.login());
    ASSERT_EQ(addObject(web, "CAFE", "Tea", "5130.00N", "00200.00W"), 200);
    web.hear("G4ABC>APRS::DL0GP    :?CAFE{1");
    // The new number makes this a second query and not a repeat of the first message, so it gets a
    // line of its own in the conversation.
    web.hear("G4ABC>APRS::DL0GP    :?CAFE{2");
    const HttpReply c = web.get(QStringLiteral("/api/conversation?call=G4ABC"));
    QList<QJsonObject> queries;
    for (const QJsonValue &v : c.json.value(QStringLiteral("lines")).toArray())
        if (v.toObject().value(QStringLiteral("type")).toString() == QLatin1String("query"))
            queries << v.toObject();
    // Acks and the answer stand in the same conversation, so the lines are filtered by type before
    // the two queries are counted.
    ASSERT_EQ(queries.size(), 2) << c.text();
    EXPECT_EQ(queries.at(0).value(QStringLiteral("answered")).toArray(),
              QJsonArray{QStringLiteral("CAFE")});
    // The refused query is still listed and marked, so the page can show that it was heard and got
    // no answer.
    EXPECT_TRUE(queries.at(1).value(QStringLiteral("unanswered")).toBool()) << c.text();
}
