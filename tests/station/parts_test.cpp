// The station's parts on their own, each on a clock the test moves: no
// ports, no sockets.

#include "base/host.h"
#include "station/parts/copygate.h"
#include "station/parts/handover.h"
#include "station/parts/loopguard.h"
#include "station/parts/messagequeue.h"
#include "station/parts/objectbeacon.h"
#include "station/parts/queryresponder.h"
#include "station/parts/routes.h"
#include "station/trafficlog.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace guidepost;

namespace {

// One recorded transmission. The path is kept as the part passed it, so an empty path stays
// visible to a test.
struct Sent
{
    int port;
    QString path;
    QString info;
    // Lets a whole record be compared in one EXPECT_EQ, so that a wrong port or path fails the
    // test as well as a wrong text.
    bool operator==(const Sent &) const = default;
};

// A clock and a record of what a part transmitted.
struct Bench
{
    // Milliseconds. Time stands still unless a test moves it, so limits can be checked to the
    // millisecond and without waiting.
    qint64 now = 1'700'000'000'000;
    QList<Sent> sent;
    // Both lambdas capture this bench by its address. The bench must therefore stay where it is
    // and outlive the parts built on it, which is why each test declares it first.
    StationClock clock = [this] { return now; };
    std::function<void(int, const QString &, const QByteArray &)> transmit =
        [this](int port, const QString &path, const QByteArray &info) {
            // Latin-1 maps each byte to one character, so the bytes sent can be compared as text
            // without loss.
            sent.append({port, path, QString::fromLatin1(info)});
        };
    // Returns the texts sent since the last call and empties the record, so each check sees only
    // what the step before it caused. Port and path are dropped; a test that needs them reads sent
    // instead.
    QStringList takeInfos()
    {
        QStringList out;
        // as_const keeps the range loop from detaching the shared Qt list.
        for (const Sent &s : std::as_const(sent))
            out << s.info;
        sent.clear();
        return out;
    }
};

// Builds a packet from DL0GP with no path set. Tests that play a remote station overwrite the
// source.
Packet packet(const char *info, const char *destination = "APZGDP")
{
    Packet p;
    p.source = QStringLiteral("DL0GP");
    p.destination = QString::fromLatin1(destination);
    p.info = info;
    return p;
}

} // namespace

TEST(CopyGate, HoldsAnIdenticalCopyOnceUntilThirtySecondsAfterTheFormer)
{
    Bench b;
    CopyGate gate(b.clock);
    const Packet p = packet(":DL1ABC   :ack1");
    const QByteArray key = CopyGate::key(1, p);
    // admit() only asks. The wait starts with sent(), so a caller has to report each packet that
    // really went out.
    ASSERT_TRUE(gate.admit(1, key, p));
    gate.sent(key);
    b.now += 10'000;
    // A refusal is more than a no: the gate keeps the refused packet, and takeDue() returns it
    // later.
    EXPECT_FALSE(gate.admit(1, key, p));
    EXPECT_FALSE(gate.admit(1, key, p)); // not kept twice
    // Another port or another destination is another copy.
    EXPECT_TRUE(gate.admit(2, CopyGate::key(2, p), p));
    // The texts are equal here and only the destination differs, so the destination has to be part
    // of the key.
    EXPECT_TRUE(gate.admit(1, CopyGate::key(1, packet(":DL1ABC   :ack1", "APRS")), p));
    b.now += 19'999;
    // 10,000 + 19,999 = 29,999 ms after sent(), one short of the gap. The next millisecond makes
    // it due.
    EXPECT_TRUE(gate.takeDue().isEmpty());
    b.now += 1;
    const QList<CopyGate::Held> due = gate.takeDue();
    // Two refusals, yet one held copy: the second found the same key already waiting.
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due[0].port, 1);
    EXPECT_EQ(due[0].packet, p);
    // Taking the held copy does not itself start a new wait. Only a further sent() would close the
    // gate for this key again.
    EXPECT_TRUE(gate.admit(1, key, p));
}

TEST(CopyGate, ClosingOpensEveryGate)
{
    Bench b;
    CopyGate gate(b.clock);
    const Packet p = packet(">status");
    const QByteArray key = CopyGate::key(1, p);
    gate.sent(key);
    EXPECT_FALSE(gate.admit(1, key, p));
    // takeAll() hands out the held copy although the clock has not moved since sent().
    EXPECT_EQ(gate.takeAll().size(), 1);
    // The same packet was refused a moment ago at this very time, so takeAll() must also have
    // forgotten when the key was last sent.
    EXPECT_TRUE(gate.admit(1, key, p));
    EXPECT_TRUE(gate.takeDue().isEmpty());
}

TEST(MessageQueue, NumbersBoundAndAcks)
{
    Bench b;
    MessageQueue q(b.clock, b.transmit);
    // A blank addressee is refused and uses up no number: the first message accepted below still
    // gets 01.
    EXPECT_FALSE(q.send(QStringLiteral("  "), {}, 1, QStringLiteral("x")));
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(q.send(QStringLiteral("dl1abc-7"), {}, 1, QStringLiteral("m%1").arg(i)));
    // Three messages may be out to one station at a time, so m4 waits. The addressee is put in
    // capitals and padded to nine characters, as the APRS message format requires.
    EXPECT_EQ(b.takeInfos(),
              QStringList({":DL1ABC-7 :m1{01", ":DL1ABC-7 :m2{02", ":DL1ABC-7 :m3{03"}));
    // An ack from the peer (any case, "-0" aside) frees a slot; an ack of a
    // number never sent, or from someone else, does not.
    q.acknowledged(QStringLiteral("G4XYZ"), QStringLiteral("1"), "acknowledged");
    q.acknowledged(QStringLiteral("DL1ABC-7"), QStringLiteral("9"), "acknowledged");
    EXPECT_TRUE(b.takeInfos().isEmpty());
    q.acknowledged(QStringLiteral("dl1abc-7"), QStringLiteral("02"), "acknowledged");
    // The freed slot goes to the waiting m4 without a tick.
    EXPECT_EQ(b.takeInfos(), QStringList({":DL1ABC-7 :m4{04"}));
    // A peer that speaks reply-ack gets its last number back.
    q.peerSpeaksReplyAck(QStringLiteral("G4XYZ"), QStringLiteral("AB"));
    q.send(QStringLiteral("G4XYZ"), {}, 2, QStringLiteral("hi"));
    // The text ends with the message's own number, a closing brace and the peer's last number: 05,
    // then AB. The count is shared by all addressees, so G4XYZ gets 05 after the four to DL1ABC-7.
    EXPECT_EQ(b.sent.last(), (Sent{2, {}, QStringLiteral(":G4XYZ    :hi{05}AB")}));
}

TEST(MessageQueue, RetriesThenGivesUp)
{
    Bench b;
    MessageQueue q(b.clock, b.transmit);
    q.send(QStringLiteral("G4XYZ"), QStringLiteral("WIDE2-2"), 1, QStringLiteral("hello"));
    EXPECT_EQ(b.sent, QList<Sent>({{1, "WIDE2-2", ":G4XYZ    :hello{01"}}));
    b.sent.clear();
    QList<int> at;
    // Steps of one second, so the moments noted in at are exact to the second.
    for (int s = 1; s <= 1200; ++s) {
        b.now += 1000;
        q.tick();
        if (!b.takeInfos().isEmpty())
            at << s;
    }
    // Each wait is twice the one before: 30, 60, 120 and 240 s give 30, 90, 210 and 450. A further
    // doubling would fall at 930 s, still inside the loop, so its absence shows that the queue
    // gave up after five transmissions.
    EXPECT_EQ(at, QList<int>({30, 90, 210, 450}));
}

TEST(MessageQueue, ClosingBurstsOnlyWhereAllowed)
{
    Bench b;
    MessageQueue q(b.clock, b.transmit);
    for (int i = 1; i <= 5; ++i)
        q.send(QStringLiteral("G4XYZ"), {}, i <= 4 ? 1 : 2, QStringLiteral("m%1").arg(i));
    b.takeInfos();
    // m1 to m3 are already out and are not repeated. Of the two waiting, m4 is on port 1 and goes;
    // m5 is on port 2, which the predicate refuses. The result counts the messages sent.
    EXPECT_EQ(q.flush([](int port) { return port == 1; }), 1);
    EXPECT_EQ(b.takeInfos(), QStringList({":G4XYZ    :m4{04"}));
}

TEST(ObjectBeacon, KillsRepeatTwiceAMinuteApart)
{
    Bench b;
    QStringList sent;
    ObjectBeacon beacon(b.clock,
                        [&](const QByteArray &info) { sent << QString::fromLatin1(info); });
    beacon.setHome(52.5, -2.5);
    ObjectRecord r;
    r.objectName = QStringLiteral("SHOP");
    // 52.25 degrees is 52 degrees 15.00 minutes, the 5215.00N looked for in the kill packets
    // below.
    r.latitude = 52.25f;
    r.longitude = 1.5f;
    r.symbol = QStringLiteral("?");
    r.symbolTable = QStringLiteral("\\");
    EXPECT_FALSE(beacon.kill(QStringLiteral(" ")));
    ASSERT_TRUE(beacon.plot(r));
    EXPECT_EQ(beacon.liveObjects().size(), 1);
    ASSERT_TRUE(beacon.kill(QStringLiteral("SHOP")));
    EXPECT_TRUE(beacon.liveObjects().isEmpty());
    int copies = 0;
    // Five minutes of ticks, the first at the moment of the kill. What plot() and kill() sent is
    // still in the list and is looked at in the first pass.
    for (int s = 0; s < 300; ++s, b.now += 1000) {
        beacon.tick();
        // An underscore after the padded name marks a killed object, a star a live one, so a
        // packet from plot() is not counted. The kill must also carry the object's own position,
        // not the home position.
        for (const QString &p : std::as_const(sent))
            copies += p.startsWith(QLatin1String(";SHOP     _")) && p.contains("5215.00N");
        sent.clear();
    }
    // One copy at the kill and two repeats; the rest of the five minutes stays silent.
    EXPECT_EQ(copies, 3);
    // An object never plotted is withdrawn at the station's place.
    beacon.kill(QStringLiteral("GONE"));
    // No tick has run since this kill, so the packet comes from kill() itself.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].startsWith(";GONE     _")) << sent[0].toStdString();
    // The home position set above: 52.5 is 5230.00N and -2.5 is 00230.00W, with the symbol table
    // character between them.
    EXPECT_TRUE(sent[0].contains("5230.00N\\00230.00W")) << sent[0].toStdString();
}

TEST(ObjectBeacon, KeepsTheLatestUnsentObjectOfEachNamePerPort)
{
    Bench b;
    ObjectBeacon beacon(b.clock, [](const QByteArray &) {});
    // The name keeps its padding to nine characters. Anything that is not an object packet gives
    // an empty name.
    EXPECT_EQ(ObjectBeacon::objectName(";SHOP     *"), "SHOP     ");
    EXPECT_EQ(ObjectBeacon::objectName(":SHOP     :x"), "");
    beacon.keepUnsent(1, QStringLiteral("A"), packet(";A old"));
    beacon.keepUnsent(1, QStringLiteral("A"), packet(";A new"));
    beacon.keepUnsent(1, QStringLiteral("B"), packet(";B"));
    beacon.keepUnsent(2, QStringLiteral("A"), packet(";A two"));
    beacon.sentOn(1, QStringLiteral("B"));
    // On port 1 the newer A replaced the older one, and B was dropped because sentOn() reported it
    // as gone out. Sending late must not put an outdated state on the air.
    EXPECT_EQ(beacon.takeUnsent(1), QList<Packet>({packet(";A new")}));
    EXPECT_TRUE(beacon.takeUnsent(1).isEmpty());
    // Taking port 1 left port 2 alone, and the newer A on port 1 did not replace the one kept
    // here.
    EXPECT_EQ(beacon.takeUnsent(2).size(), 1);
}

TEST(QueryResponder, GeneralQueryOncePerSenderInFiveMinutes)
{
    Bench b;
    ObjectBeacon beacon(b.clock, [](const QByteArray &) {});
    QueryResponder r(b.clock, b.transmit, beacon);
    // Latitude, longitude, symbol and text. The symbol's two characters are split in the packet:
    // the table goes between the coordinates, the code after them.
    r.setBeacon({QStringLiteral("5241.00N"), QStringLiteral("00230.00W"), QStringLiteral("/-"),
                 QStringLiteral("Info")});
    Packet ask = packet("?APRS?");
    ask.source = QStringLiteral("G4XYZ");
    r.generalQuery(1, ask);
    r.generalQuery(1, ask);
    // One set of answers for two queries: a position packet and a status packet.
    EXPECT_EQ(b.takeInfos(), QStringList({"=5241.00N/00230.00W-Info", ">Info"}));
    b.now += QueryResponder::generalQueryMemoryMs - 1;
    // One millisecond before the memory ends, prune() must still keep the sender. One millisecond
    // later it must let go.
    r.prune();
    r.generalQuery(1, ask);
    EXPECT_TRUE(b.takeInfos().isEmpty());
    b.now += 1;
    r.prune();
    r.generalQuery(1, ask);
    EXPECT_EQ(b.takeInfos().size(), 2);
    // Without a position a directed query gets a message saying so.
    r.setBeacon({});
    // The query is understood in small letters, and the answer goes as a message to the packet's
    // source. The general query this sender was just answered does not silence it.
    r.answer(1, ask, QStringLiteral("?aprsp"));
    EXPECT_EQ(b.takeInfos(), QStringList({":G4XYZ    :No position set"}));
}

TEST(QueryResponder, GeneralQueryWithACircleIsAnsweredOnlyInsideIt)
{
    Bench b;
    ObjectBeacon beacon(b.clock, [](const QByteArray &) {});
    QueryResponder r(b.clock, b.transmit, beacon);
    r.setBeacon({QStringLiteral("5241.00N"), QStringLiteral("00230.00W"), QStringLiteral("/-"),
                 QStringLiteral("Info")}); // 52.683 N, 2.5 W
    struct Case
    {
        const char *info;
        bool answered;
    };
    // The station is at 52 + 41/60 = 52.6833 degrees. The point at 52.9 lies 0.2167 degrees north;
    // at about 69 miles a degree that is just under 15, so radius 15 includes it and 14 does not.
    // A circle that cannot be read gets no answer, rather than being taken for a query without
    // one.
    const Case cases[] = {
        {"?APRS? 34.02,-117.15,0200", false}, // the example of the protocol: California
        {"?APRS? 52.68,-2.50,0001", true},    {"?APRS? 52.9,-2.5,0015", true}, // 15.0 miles north
        {"?APRS? 52.9,-2.5,0014", false},     {"?APRS?52.6833,-2.5,0001", true},
        {"?APRS? -52.68,2.5,5000", false}, // 7300 miles south
        {"?APRS? 52.68,-2.50", false}, // no radius: a circle not understood
        {"?APRS? north,-2.5,0100", false},    {"?APRS? 95,-2.5,0100", false},
    };
    int n = 0;
    for (const Case &c : cases) {
        Packet ask = packet(c.info);
        // A new sender for each case, G4XY0 to G4XY8. With one sender, the five-minute memory
        // would suppress the later answers and hide what the circle does.
        ask.source = QStringLiteral("G4XY%1").arg(n++);
        r.generalQuery(1, ask);
        EXPECT_EQ(b.takeInfos(),
                  c.answered ? QStringList({"=5241.00N/00230.00W-Info", ">Info"}) : QStringList())
            << c.info;
    }
}

TEST(HandOver, OnceOnlyWithAcksForEveryCopy)
{
    Bench b;
    MessageQueue queue(b.clock, b.transmit);
    CopyGate gate(b.clock);
    LoopGuard guard(b.clock);
    QStringList delivered;
    HandOver h(
        b.clock, queue, gate, guard, b.transmit,
        [&](int, const Packet &, const QString &text, const QString &) { delivered << text; });
    Packet p = packet("");
    p.source = QStringLiteral("DL1ABC");
    // Plays one received message from DL1ABC. The parse result is used without a check, so each
    // text given here must be a well-formed message.
    auto hear = [&](const char *info) {
        p.info = info;
        h.receive(1, p, *aprs::parseMessage(p.info));
    };
    hear(":DL0GP    :?SHOP{7");
    hear(":DL0GP    :?SHOP{7");
    EXPECT_EQ(delivered, QStringList({"?SHOP"}));
    // The repeat is not delivered again but is acked again: a station repeats when it missed the
    // first ack, and would go on repeating without another.
    EXPECT_EQ(b.takeInfos(), QStringList({":DL1ABC   :ack7", ":DL1ABC   :ack7"}));
    // Unnumbered: not acked, remembered for a minute only.
    hear(":DL0GP    :?TIME");
    b.now += HandOver::unnumberedMemoryMs;
    h.prune();
    hear(":DL0GP    :?TIME");
    EXPECT_EQ(delivered, QStringList({"?SHOP", "?TIME", "?TIME"}));
    // Numbered: remembered for 30 minutes.
    b.now += HandOver::numberedMemoryMs - HandOver::unnumberedMemoryMs - 1;
    // The clock is now one millisecond short of the numbered memory, counted from the first
    // hearing of message 7.
    h.prune();
    hear(":DL0GP    :?SHOP{7");
    EXPECT_EQ(delivered.size(), 3);
    b.now += 1;
    h.prune();
    hear(":DL0GP    :?SHOP{7");
    // Delivered again, although a repeat was heard a millisecond ago. The memory runs from the
    // first hearing, and repeats do not extend it.
    EXPECT_EQ(delivered.size(), 4);
    b.takeInfos();
    // An ack is no message to hand over.
    hear(":DL0GP    :ack3");
    EXPECT_EQ(delivered.size(), 4);
    EXPECT_TRUE(b.takeInfos().isEmpty());
}

TEST(HandOver, AnAckOrRejEndsHeldBackCopiesOfThatMessage)
{
    Bench b;
    MessageQueue queue(b.clock, b.transmit);
    CopyGate gate(b.clock);
    LoopGuard guard(b.clock);
    HandOver h(b.clock, queue, gate, guard, b.transmit,
               [](int, const Packet &, const QString &, const QString &) {});
    // Two identical copies within 30 s: the second is held back.
    for (const char *info :
         {":DL1ABC   :Open 9-18{1", ":DL1ABC   :Open 9-18{1", ":DL1XYZ   :Open 9-18{2",
          ":DL1XYZ   :Open 9-18{2", ":DL1ABC   :Shut{3", ":DL1ABC   :Shut{3"}) {
        // Each text comes twice. The first is admitted and reported as sent, the second is refused
        // and so held, which leaves three held copies.
        const QByteArray key = CopyGate::key(1, packet(info));
        if (gate.admit(1, key, packet(info)))
            gate.sent(key);
    }
    Packet from = packet("");
    // Small letters on purpose: the sender of an ack must match the addressee of the held copy
    // whatever the case.
    from.source = QStringLiteral("dl1abc");
    from.info = ":DL0GP    :ack1";
    h.receive(1, from, *aprs::parseMessage(from.info));
    from.source = QStringLiteral("DL1XYZ");
    from.info = ":DL0GP    :rej2";
    h.receive(1, from, *aprs::parseMessage(from.info));
    // All held copies would be due now, so one that is absent was removed by the ack or the rej,
    // not merely early.
    b.now += CopyGate::sameCopyGapMs;
    QStringList due;
    for (const CopyGate::Held &held : gate.takeDue())
        due << QString::fromLatin1(held.packet.info);
    // Only message 3 was neither acked nor rejected. Sending the others would repeat something the
    // addressee has already dealt with.
    EXPECT_EQ(due, QStringList({":DL1ABC   :Shut{3"}));
}

TEST(LoopGuard, AnswersAPersonButNotAnAnswer)
{
    Bench b;
    LoopGuard guard(b.clock);
    // Ten messages in 120 seconds, then the setting of the rule against quick answers.
    guard.setLimits({10, 120, 5});
    QString why;
    const qint64 start = b.now;
    // A person: reads our answer (the radio acks it at once), asks the next
    // thing some seconds later; ten in two minutes.
    for (int i = 0; i < 10; ++i) {
        // Each round takes 11 s, so the ten messages fall at 0, 11 and so on up to 99 s. Each
        // comes 10 s after the ack before it, too late to count as quick.
        EXPECT_TRUE(guard.admit(QStringLiteral("DL1ABC-7"), &why)) << i << why.toStdString();
        b.now += 1'000;
        guard.acked(QStringLiteral("DL1ABC-7"));
        b.now += 10'000;
    }
    // The eleventh within the window is over the budget; an hour on it is not.
    b.now = start + 119'000;
    // At 119 s all ten are still inside the 120 s window. The small letters show that both
    // spellings share one budget.
    EXPECT_FALSE(guard.admit(QStringLiteral("dl1abc-7"), &why));
    EXPECT_TRUE(why.contains("10 messages")) << why.toStdString();
    b.now += 120'000;
    guard.prune();
    // 239 s after the start. The last admitted message was at 99 s, 140 s ago, so the budget is
    // free again.
    EXPECT_TRUE(guard.admit(QStringLiteral("DL1ABC-7"), &why));
    // Another information point answers our answer right after its ack,
    // again and again: the first quick exchange is taken for a person's
    // follow-up, the second in a row is not. A pause ends the run.
    guard.acked(QStringLiteral("DL0GB"));
    b.now += 400;
    EXPECT_TRUE(guard.admit(QStringLiteral("DL0GB"), &why));
    guard.acked(QStringLiteral("DL0GB"));
    b.now += 400;
    EXPECT_FALSE(guard.admit(QStringLiteral("DL0GB"), &why));
    EXPECT_TRUE(why.contains("answer to an answer")) << why.toStdString();
    // Counts the refusals under both rules: the eleventh message and the second quick answer.
    EXPECT_EQ(guard.refused(), 2u);
    b.now += 5'000;
    // The pause also clears the run: the next quick message, after sentTo(), is admitted as a
    // first one again.
    EXPECT_TRUE(guard.admit(QStringLiteral("DL0GB"), &why));
    // Our message to it counts as an exchange too: its acks may be lost.
    guard.sentTo(QStringLiteral("DL0GB"));
    b.now += 300;
    EXPECT_TRUE(guard.admit(QStringLiteral("DL0GB"), &why));
    guard.sentTo(QStringLiteral("DL0GB"));
    b.now += 300;
    EXPECT_FALSE(guard.admit(QStringLiteral("DL0GB"), &why));
    EXPECT_TRUE(why.contains("was sent our message")) << why.toStdString();
    // A clock stepped back does not make a message quick.
    guard.acked(QStringLiteral("DL0GC"));
    b.now -= 3'600'000;
    EXPECT_TRUE(guard.admit(QStringLiteral("DL0GC"), &why));
    // The time since the ack is negative here. Were that taken as quick, this second message in a
    // row would be refused.
    EXPECT_TRUE(guard.admit(QStringLiteral("DL0GC"), &why));
    b.now += 3'600'000;
    // Rules set to 0 are off.
    guard.setLimits({0, 120, 0});
    // Fifty messages in the same millisecond, each right after an ack, would break both rules if
    // either were still on.
    for (int i = 0; i < 50; ++i) {
        guard.acked(QStringLiteral("DL0GB"));
        EXPECT_TRUE(guard.admit(QStringLiteral("DL0GB"), &why));
    }
}

TEST(Routes, ReturnPathAndTransmitPath)
{
    struct Case
    {
        QStringList heard;
        QString back;
    };
    // The star marks the last repeater used, so the ones before it count as used too. In the third
    // case WIDE2-1 is still unused and is left out, and the other two are reversed for the way
    // back. A used WIDE2* names no station, and that case gives no path at all.
    const Case cases[] = {
        {{}, {}},
        {{"WIDE1-1"}, {}},
        {{"DB0AAA", "DB0BBB*", "WIDE2-1"}, "DB0BBB,DB0AAA"},
        {{"DB0AAA*", "WIDE2*"}, {}},
        {{"TCPIP*", "qAC"}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(returnPath(c.heard), c.back) << c.heard.join(u',').toStdString();
    // A blank path falls back to the second argument.
    EXPECT_EQ(transmitPath(QStringLiteral("  "), QStringLiteral("WIDE1-1,WIDE2-1")),
              QStringList({"WIDE1-1", "WIDE2-1"}));
    // Entries are trimmed and put in capitals. The one with a space and the one with SSID 99 are
    // dropped, and the rest is cut to eight, the most an AX.25 path can hold, so H is lost.
    EXPECT_EQ(transmitPath(QStringLiteral("db0abc, bad path,X-99,A,B,C,D,E,F,G,H"), {}),
              QStringList({"DB0ABC", "A", "B", "C", "D", "E", "F", "G"}));
}

TEST(MessageQueue, NumbersAreTwoCharacters)
{
    // Plain decimal up to 99, then a letter followed by a digit or letter. From 100 = A0 each
    // first letter covers 36 numbers, so 135 is AZ and 136 is B0. ZZ is 100 + 25 * 36 + 35 = 1035.
    const std::pair<int, const char *> cases[] = {
        {1, "01"},   {9, "09"},   {99, "99"},
        {100, "A0"}, {109, "A9"}, {110, "AA"},
        {135, "AZ"}, {136, "B0"}, {MessageQueue::messageNumbers, "ZZ"}};
    for (const auto &[n, text] : cases)
        EXPECT_EQ(MessageQueue::numberText(n), text) << n;
    // Numbers still out are skipped when the count comes round again.
    Bench b;
    MessageQueue q(b.clock, b.transmit);
    // Takes 01 and is never acked. The clock stands still, so it stays out for the whole loop.
    q.send(QStringLiteral("G4XYZ"), {}, 1, QStringLiteral("kept"));
    for (int i = 2; i <= MessageQueue::messageNumbers + 1; ++i) {
        const QString to = QStringLiteral("P%1").arg(i);
        q.send(to, {}, 1, QStringLiteral("x"));
        // Each message is acked at once to free its number. The last pass is one beyond the
        // highest number; 01 is still out, so that message gets 02, and the ack has to name 2.
        q.acknowledged(to, MessageQueue::numberText(i > MessageQueue::messageNumbers ? 2 : i),
                       "acknowledged");
    }
    EXPECT_TRUE(b.sent.last().info.endsWith(u"{02")) << b.sent.last().info.toStdString();
}

TEST(MessageQueue, WaitingMessagesAgeOutAndTheFullQueueDropsSilentStationsFirst)
{
    Bench b;
    MessageQueue q(b.clock, b.transmit);
    // Waiting messages live ten minutes, and the queue holds eight in all, those out and those
    // waiting together.
    q.setLimits(10 * 60'000, 8);
    // SILENT never acks; FRIEND acks its first message.
    for (int i = 1; i <= 5; ++i)
        q.send(QStringLiteral("SILENT"), {}, 1, QStringLiteral("s%1").arg(i));
    q.send(QStringLiteral("FRIEND"), {}, 1, QStringLiteral("f1"));
    // FRIEND's first message is 04, not 06: numbers are given on sending, and the waiting s4 and
    // s5 have none yet.
    q.acknowledged(QStringLiteral("FRIEND"), QStringLiteral("04"), "acknowledged");
    for (int i = 2; i <= 6; ++i)
        q.send(QStringLiteral("FRIEND"), {}, 1, QStringLiteral("f%1").arg(i));
    // 3 out and 2 waiting for SILENT, 3 out and 2 waiting for FRIEND: two
    // too many; SILENT's waiting ones ("s4", "s5") go.
    EXPECT_EQ(q.size(), 8);
    b.takeInfos();
    q.acknowledged(QStringLiteral("SILENT"), QStringLiteral("01"), "acknowledged");
    // The ack frees a slot for SILENT, but nothing follows, which shows that s4 and s5 were the
    // ones dropped.
    EXPECT_TRUE(b.takeInfos().isEmpty());
    // FRIEND's waiting ones go out in turn, or age out after ten minutes.
    q.acknowledged(QStringLiteral("FRIEND"), QStringLiteral("05"), "acknowledged");
    EXPECT_EQ(b.takeInfos(), QStringList({":FRIEND   :f5{08"}));
    b.now += 10 * 60'000;
    q.tick();
    // The tick may also repeat messages that are out, so only the absence of f6 is checked.
    for (const QString &s : b.takeInfos())
        EXPECT_FALSE(s.contains(":f6")) << s.toStdString();
    // Eight, less the two acked and f6, which aged out. The age limit is for waiting messages: the
    // five that are out, two to SILENT and three to FRIEND, still count.
    EXPECT_EQ(q.size(), 5);
}

TEST(MessageQueue, ForgetsIdleAddresseesAndTheirReplyAck)
{
    Bench b;
    MessageQueue q(b.clock, b.transmit);
    for (int i = 0; i < 2000; ++i)
        q.peerSpeaksReplyAck(QStringLiteral("R%1").arg(i), QStringLiteral("AB"));
    q.send(QStringLiteral("R1"), {}, 1, QStringLiteral("x"));
    // Still 2000: the message to R1 uses the entry that is already there.
    EXPECT_EQ(q.peers(), 2000);
    // 31 minutes in one-second ticks, which also gives the message to R1 time to run through its
    // repeats and be given up.
    for (int s = 0; s < 31 * 60; ++s) {
        b.now += 1000;
        q.tick();
    }
    EXPECT_EQ(q.peers(), 0);
    EXPECT_EQ(q.size(), 0);
    // R2 announced AB at the start. The number goes on to 02, so forgetting a station does not
    // reset the count.
    q.send(QStringLiteral("R2"), {}, 1, QStringLiteral("y"));
    EXPECT_EQ(b.sent.last().info, ":R2       :y{02"); // no reply-ack any more
}

TEST(LogClock, FormatsAsQtDoes)
{
    // The second's stamp cached, the milliseconds by hand: against Qt's
    // whole formatting in local time, within a second, across seconds and
    // days, and back to an earlier second.
    const QDateTime starts[] = {QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC),
                                QDateTime(QDate(2000, 2, 28), QTime(23, 59, 59, 999), Qt::UTC),
                                QDateTime(QDate(2024, 2, 29), QTime(12, 0), Qt::UTC),
                                QDateTime(QDate(2100, 12, 31), QTime(23, 59, 59, 1), Qt::UTC)};
    // The steps stay within a second, cross seconds, jump by hours and run backwards. From 1970
    // the backward steps give negative times: -999 ms has to read as 59.001 of the second before,
    // not as a negative remainder.
    for (const QDateTime &start : starts)
        for (const qint64 step : {qint64(1), qint64(333), qint64(3'600'007), qint64(-999)})
            for (qint64 n = 0; n < 12; ++n) {
                const QDateTime t = start.addMSecs(n * step).toLocalTime();
                // Room for the 23 characters of the long form and the closing zero.
                char out[24];
                LogClock::format(t.toMSecsSinceEpoch(), true, out);
                EXPECT_EQ(QString::fromLatin1(out),
                          t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
                // The same buffer again, still holding the long form. The short form must write
                // its own closing zero after 19 characters, or the old milliseconds would show.
                LogClock::format(t.toMSecsSinceEpoch(), false, out);
                EXPECT_EQ(QString::fromLatin1(out),
                          t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
            }
}
