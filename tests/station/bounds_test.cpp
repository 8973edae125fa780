// The size bounds of the station's per-sender tables, each part on a clock
// the test moves and with a small bound: a flood of new senders drops the
// least recently used first, never the state of a station that acks while
// messages to it are under way, and what went is counted.

#include "station/codec/aprs.h"
#include "station/parts/copygate.h"
#include "station/parts/handover.h"
#include "station/parts/loopguard.h"
#include "station/parts/messagequeue.h"
#include "station/parts/objectbeacon.h"
#include "station/parts/queryresponder.h"

#include <QStringList>

#include <algorithm>
#include <gtest/gtest.h>

using namespace guidepost;

namespace {

struct Bench
{
    qint64 now = 1'700'000'000'000;
    QStringList sent; // information fields
    StationClock clock = [this] { return now; };
    std::function<void(int, const QString &, const QByteArray &)> transmit =
        [this](int, const QString &, const QByteArray &info) { sent << QString::fromLatin1(info); };
};

QString flood(int i)
{
    return QStringLiteral("F%1").arg(i);
}

TEST(SenderBounds, MessageQueueForgetsTheLeastRecentlyUsedNeverAnExchangeUnderWay)
{
    Bench b;
    MessageQueue q(b.clock, b.transmit);
    q.setMaxPeers(100);
    // DONE acked and has nothing out: its exchange is over. FRIEND speaks
    // reply-ack, acked its first message and has a second one out. Both
    // are the oldest addressees.
    q.send(QStringLiteral("DONE"), {}, 1, QStringLiteral("d1"));
    ASSERT_TRUE(q.acknowledged(QStringLiteral("DONE"), QStringLiteral("01"), "acknowledged"));
    q.peerSpeaksReplyAck(QStringLiteral("FRIEND"), QStringLiteral("AB"));
    q.send(QStringLiteral("FRIEND"), {}, 1, QStringLiteral("f1"));
    ASSERT_TRUE(q.acknowledged(QStringLiteral("FRIEND"), QStringLiteral("02"), "acknowledged"));
    q.send(QStringLiteral("FRIEND"), {}, 1, QStringLiteral("f2"));
    ASSERT_TRUE(q.exchanging(QStringLiteral("friend")));
    EXPECT_FALSE(q.exchanging(QStringLiteral("DONE")));

    // A thousand new addressees that never ack, one message out to each.
    for (int i = 0; i < 1000; ++i) {
        b.now += 10;
        q.send(flood(i), {}, 1, QStringLiteral("answer"));
        ASSERT_LE(q.peers(), 100) << i;
    }
    EXPECT_GE(q.peersDropped(), 900u);
    EXPECT_EQ(q.peersDropped(), quint64(1000 + 2 - q.peers()));
    EXPECT_FALSE(q.peerAcks(QStringLiteral("DONE"))) << "an exchange over is forgotten";
    const QList<MessageQueue::Entry> out = q.entries();
    EXPECT_TRUE(std::any_of(out.cbegin(), out.cend(), [](const MessageQueue::Entry &e) {
        return e.addressee == flood(999);
    })) << "the latest addressee's message is out";
    // The silent ones forgotten had their messages given up: what is out is
    // within the bound, and no copy of theirs is repeated.
    EXPECT_LE(q.size(), 100);
    EXPECT_GE(q.givenUp(), 900u);

    // FRIEND's exchange goes on: its reply-ack number is still used, its
    // ack ends the copies, and it is still known to ack.
    ASSERT_TRUE(q.exchanging(QStringLiteral("FRIEND")));
    ASSERT_TRUE(b.sent.contains(QStringLiteral(":FRIEND   :f2{03}AB")));
    b.sent.clear();
    b.now += 31'000;
    q.tick();
    EXPECT_TRUE(b.sent.contains(QStringLiteral(":FRIEND   :f2{03}AB"))) << "its retry goes out";
    EXPECT_FALSE(b.sent.contains(QStringLiteral(":F0       :answer{04"))) << "given up";
    EXPECT_TRUE(q.acknowledged(QStringLiteral("FRIEND"), QStringLiteral("03"), "acknowledged"));
    EXPECT_TRUE(q.peerAcks(QStringLiteral("FRIEND")));
}

TEST(SenderBounds, MessageQueueKeepsEveryExchangeUnderWayEvenPastItsBound)
{
    Bench b;
    MessageQueue q(b.clock, b.transmit);
    q.setMaxPeers(100);
    // 300 stations that ack, each with a message out: none may be dropped.
    QStringList numbers;
    for (int i = 0; i < 300; ++i) {
        b.now += 10;
        q.send(flood(i), {}, 1, QStringLiteral("one"));
        ASSERT_TRUE(q.acknowledged(flood(i), b.sent.last().section(u'{', 1), "acknowledged"));
        q.send(flood(i), {}, 1, QStringLiteral("two"));
        numbers << b.sent.last().section(u'{', 1);
    }
    EXPECT_EQ(q.peers(), 300);
    EXPECT_EQ(q.peersDropped(), 0u);
    EXPECT_EQ(q.size(), 300);
    // Once their exchanges are over, the next new addressee brings the
    // table back within the bound.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(q.acknowledged(flood(i), numbers.at(i), "acknowledged"));
    ASSERT_EQ(q.size(), 0);
    for (int i = 0; i < 300 && q.peers() > 100; ++i) {
        b.now += 10;
        q.send(QStringLiteral("NEW%1").arg(i), {}, 1, QStringLiteral("x"));
    }
    EXPECT_LE(q.peers(), 100);
}

TEST(SenderBounds, MessagesOutToSilentStationsNeverCrowdOutAStationThatAcks)
{
    Bench b;
    MessageQueue q(b.clock, b.transmit);
    q.setLimits(30 * 60'000, 8);
    q.send(QStringLiteral("FRIEND"), {}, 1, QStringLiteral("f0"));
    ASSERT_TRUE(q.acknowledged(QStringLiteral("FRIEND"), QStringLiteral("01"), "acknowledged"));
    // Twenty stations that never ack, an answer out to each: the queue is
    // over its bound with messages out alone.
    for (int i = 0; i < 20; ++i)
        q.send(flood(i), {}, 1, QStringLiteral("answer"));
    // A long answer to FRIEND: three pieces out, two waiting their turn.
    for (int i = 1; i <= 5; ++i)
        q.send(QStringLiteral("FRIEND"), {}, 1, QStringLiteral("f%1").arg(i));
    EXPECT_EQ(q.size(), 25);
    b.sent.clear();
    QStringList toFriend;
    for (int round = 0; round < 2; ++round)
        for (const MessageQueue::Entry &e : q.entries())
            if (e.addressee == QLatin1String("FRIEND") && !e.number.isEmpty())
                q.acknowledged(e.addressee, e.number, "acknowledged");
    for (const QString &s : std::as_const(b.sent))
        if (s.startsWith(QLatin1String(":FRIEND")))
            toFriend << s.section(u':', 2).section(u'{', 0, 0);
    EXPECT_EQ(toFriend, QStringList({"f4", "f5"})) << "both waiting pieces went out in turn";
    // A silent station's waiting message still goes first when the queue is full.
    q.send(flood(0), {}, 1, QStringLiteral("more"));
    q.send(flood(0), {}, 1, QStringLiteral("and more"));
    q.send(flood(0), {}, 1, QStringLiteral("still more"));
    for (const MessageQueue::Entry &e : q.entries())
        EXPECT_FALSE(e.number.isEmpty()) << "waiting for " << e.addressee.toStdString();
}

TEST(SenderBounds, HandOverForgetsTheOldestButNotAStationInAnExchange)
{
    Bench b;
    MessageQueue queue(b.clock, b.transmit);
    CopyGate gate(b.clock);
    LoopGuard guard(b.clock);
    guard.setLimits({0, 120, 0}); // no budget, no quick rule: the memory alone decides
    QStringList delivered;
    HandOver h(b.clock, queue, gate, guard, b.transmit,
               [&](int, const Packet &p, const QString &text, const QString &) {
                   delivered << p.source + u' ' + text;
                   queue.send(p.source, {}, 1, QStringLiteral("answer"));
               });
    h.setMaxRemembered(100);
    auto hear = [&](const QString &source, const char *info) {
        Packet p;
        p.source = source;
        p.destination = QStringLiteral("APRS");
        p.info = info;
        h.receive(1, p, *aprs::parseMessage(p.info));
    };
    // FRIEND acks our answer to its first query; its second is answered and
    // the answer is out when the flood comes. OTHER never acks.
    hear(QStringLiteral("FRIEND"), ":DL0GP    :?SHOP{1");
    hear(QStringLiteral("FRIEND"), ":DL0GP    :ack01");
    hear(QStringLiteral("FRIEND"), ":DL0GP    :?BANK{2");
    hear(QStringLiteral("OTHER"), ":DL0GP    :?BANK{1");
    ASSERT_TRUE(queue.exchanging(QStringLiteral("FRIEND")));
    ASSERT_EQ(delivered.size(), 3);

    for (int i = 0; i < 1000; ++i) {
        b.now += 10;
        hear(flood(i), ":DL0GP    :?SHOP{1");
        ASSERT_LE(h.remembered(), 100) << i;
    }
    EXPECT_EQ(h.dropped(), quint64(3 + 1000 - h.remembered()));
    delivered.clear();
    // FRIEND repeats both queries (it missed our acks): neither is answered
    // again. OTHER's repeat is a new message now, and so is the first
    // flood sender's; the latest one's is not.
    hear(QStringLiteral("FRIEND"), ":DL0GP    :?BANK{2");
    hear(QStringLiteral("FRIEND"), ":DL0GP    :?SHOP{1");
    hear(flood(999), ":DL0GP    :?SHOP{1");
    hear(QStringLiteral("OTHER"), ":DL0GP    :?BANK{1");
    hear(flood(0), ":DL0GP    :?SHOP{1");
    EXPECT_EQ(delivered, QStringList({"OTHER ?BANK", "F0 ?SHOP"}));
}

TEST(SenderBounds, LoopGuardKeepsTheStateOfAnExchangeUnderWay)
{
    Bench b;
    LoopGuard guard(b.clock);
    guard.setLimits({2, 120, 0}); // two answers a sender in two minutes
    guard.setMaxPeers(100);
    guard.setExchanging([](const QString &c) { return c == QLatin1String("ROBOT"); });
    QString why;
    for (const char *s : {"ROBOT", "OLDIE"})
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(guard.admit(QString::fromLatin1(s), &why));
    for (int i = 0; i < 1000; ++i) {
        b.now += 10;
        ASSERT_TRUE(guard.admit(flood(i), &why));
        ASSERT_LE(guard.size(), 100) << i;
    }
    EXPECT_EQ(guard.dropped(), quint64(2 + 1000 - guard.size()));
    // ROBOT's budget is still spent; OLDIE was forgotten, and so was the
    // oldest flood sender; the latest one is still counted.
    EXPECT_FALSE(guard.admit(QStringLiteral("ROBOT"), &why));
    EXPECT_TRUE(guard.admit(QStringLiteral("OLDIE"), &why));
    EXPECT_TRUE(guard.admit(flood(0), &why));
    EXPECT_TRUE(guard.admit(flood(999), &why));
    EXPECT_FALSE(guard.admit(flood(999), &why)) << "its two in the window";
}

TEST(SenderBounds, CopyGateAndGeneralQueriesKeepTheLatest)
{
    Bench b;
    CopyGate gate(b.clock);
    gate.setMaxCopies(100);
    auto ack = [](int i) {
        Packet p;
        p.destination = QStringLiteral("APRS");
        p.info = aprs::encodeAck(flood(i), QStringLiteral("1"));
        return p;
    };
    for (int i = 0; i < 1000; ++i) {
        b.now += 10;
        const QByteArray key = CopyGate::key(1, ack(i));
        ASSERT_TRUE(gate.admit(1, key, ack(i)));
        gate.sent(key);
        ASSERT_LE(gate.size(), 100) << i;
    }
    EXPECT_EQ(gate.dropped(), quint64(1000 - gate.size()));
    EXPECT_FALSE(gate.admit(1, CopyGate::key(1, ack(999)), ack(999))) << "the latest is held";
    EXPECT_TRUE(gate.admit(1, CopyGate::key(1, ack(0)), ack(0))) << "the oldest forgotten";

    ObjectBeacon beacon(b.clock, [](const QByteArray &) {});
    QueryResponder r(b.clock, b.transmit, beacon);
    r.setBeacon({QStringLiteral("5241.00N"), QStringLiteral("00230.00W"), QStringLiteral("/-"),
                 QStringLiteral("Info")});
    r.setMaxGeneralQueries(100);
    auto ask = [&](int i) {
        Packet p;
        p.source = flood(i);
        p.destination = QStringLiteral("APRS");
        p.info = "?APRS?";
        b.sent.clear();
        r.generalQuery(1, p);
        return !b.sent.isEmpty();
    };
    for (int i = 0; i < 1000; ++i) {
        b.now += 10;
        ASSERT_TRUE(ask(i));
        ASSERT_LE(r.generalQueries(), 100) << i;
    }
    EXPECT_EQ(r.dropped(), quint64(1000 - r.generalQueries()));
    EXPECT_FALSE(ask(999)) << "the latest is answered once";
    EXPECT_TRUE(ask(0)) << "the oldest was forgotten";
}

} // namespace
