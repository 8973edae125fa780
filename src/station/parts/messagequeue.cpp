/*
 * Carries messages to each addressee through two stages: waiting, then out with a number and
 * repeated until acked, rejected or given up. send queues the pieces, pump moves them out while
 * the addressee's window has room, and acknowledged and tick free places and pump again. Each
 * addressee has at most one entry in wakeups_, so tick visits only those with something due. The
 * counters and the two indexes of waiting messages mirror the per-addressee lists and must change
 * together with them.
 */
#include "station/parts/messagequeue.h"

#include "base/atomicfile.h"
#include "station/codec/aprs.h"
#include "station/common/stationlog.h"
#include "station/parts/prunetable.h"

#include <QFile>

namespace guidepost {

namespace {
// Waits after copy 1, 2, ... of a message; after the last, it is given up.
constexpr int retryWaitSeconds[] = {30, 60, 120, 240, 240};
// Five copies go out, at 0, 30, 90, 210 and 450 s if ticks are prompt; the message is given up at
// 690 s, after the last wait.
constexpr int maxCopies = int(std::size(retryWaitSeconds));
constexpr qint64 forgetEveryMs = 60'000;
} // namespace

MessageQueue::MessageQueue(StationClock clock, Transmit transmit)
    : clock_(std::move(clock))
    , transmit_(std::move(transmit))
{
}

void MessageQueue::setLimits(qint64 maxWaitMs, int maxQueued)
{
    maxWaitMs_ = maxWaitMs;
    maxQueued_ = maxQueued;
}

QString MessageQueue::numberText(int number)
{
    // 1 to 99 become 01 to 99. From 100 a letter leads and the second character counts in base 36:
    // 100 is A0, 135 is AZ, 136 is B0. 1035 is ZZ, the last number this form can hold.
    if (number <= 99)
        return QString::number(number).rightJustified(2, u'0');
    const int k = number - 100;
    const int low = k % 36;
    return QString(QChar(u'A' + k / 36)) + QChar(low < 10 ? u'0' + low : u'A' + low - 10);
}

QString MessageQueue::normalCallsign(const QString &callsign)
{
    QString u = callsign.trimmed().toUpper();
    // CALL-0 and CALL share one entry. This form serves as the table key only; messages keep the
    // addressee as it was given.
    if (u.endsWith(QLatin1String("-0")))
        u.chop(2);
    return u;
}

bool MessageQueue::send(const QString &callsign, const QString &path, int port, const QString &text,
                        bool once)
{
    const QString to = callsign.trimmed().toUpper();
    if (to.isEmpty())
        return false;
    const QString key = normalCallsign(to);
    Peer &p = peers_[key];
    const qint64 now = clock_();
    p.lastUsed = now;
    // A waiting message is indexed by whether its addressee has ever acked, so that enforceBound
    // can drop those to silent stations first.
    auto &index = p.acks ? waitingAcking_ : waitingSilent_;
    for (const QString &piece : aprs::splitMessageText(text)) {
        Outgoing m;
        m.addressee = to;
        m.path = path;
        m.port = port;
        m.text = piece;
        m.queued = now;
        m.order = ++order_;
        m.once = once;
        index.emplace(m.order, key);
        p.waiting.push_back(std::move(m));
        ++queued_;
    }
    // Pumped before the bounds are applied, so that what can go out at once is no longer waiting
    // when enforceBound looks for messages to drop.
    pump(key, p);
    enforceBound();
    boundPeers(key);
    return true;
}

bool MessageQueue::acknowledged(const QString &peer, const QString &number, const char *why)
{
    const QString key = normalCallsign(peer);
    const auto it = peers_.find(key);
    if (it == peers_.end())
        return false;
    Peer &p = it.value();
    // Only messages already out have a number to match. It is compared as text, so an ack for 7
    // does not end 07.
    for (qsizetype i = 0; i < p.out.size(); ++i) {
        if (numberText(p.out.at(i).number) != number)
            continue;
        qCDebug(lcStation).noquote() << "Message" << number << "to" << peer << why;
        // Has to come before removeAt, which ends the reference, and before acks changes, since
        // releaseOut lowers outSilent_ only for a silent peer.
        releaseOut(p, p.out.at(i));
        p.out.removeAt(i);
        p.lastUsed = clock_();
        if (!p.acks) {
            // The first ack moves the whole addressee to the acking side. With three out,
            // releaseOut took one off outSilent_ and the remaining two come off here; the waiting
            // ones change index.
            p.acks = true;
            outSilent_ -= int(p.out.size());
            for (const Outgoing &m : p.waiting) {
                waitingSilent_.erase(m.order);
                waitingAcking_.emplace(m.order, key);
            }
        }
        pump(key, p);
        return true;
    }
    return false;
}

int MessageQueue::giveUpIfSilent(const QString &peer)
{
    const QString key = normalCallsign(peer);
    const auto it = peers_.find(key);
    if (it == peers_.end() || it.value().acks || it.value().out.isEmpty())
        return 0;
    Peer &p = it.value();
    const int n = int(p.out.size());
    // Releasing needs the numbers, so it precedes the clear. Messages still waiting are kept, and
    // the pump below gives them the freed places.
    for (const Outgoing &m : std::as_const(p.out))
        releaseOut(p, m);
    givenUp_ += quint64(n);
    p.out.clear();
    qCInfo(lcStation).noquote()
        << QStringLiteral("%1 messages to %2 given up: it never acked one and answers as a robot")
               .arg(n)
               .arg(peer);
    pump(key, p);
    return n;
}

void MessageQueue::peerSpeaksReplyAck(const QString &peer, const QString &number)
{
    const QString key = normalCallsign(peer);
    Peer &p = peers_[key];
    // Applies to messages first sent from now on; those already out repeat the text encoded for
    // their first copy.
    p.replyAck = true;
    p.replyAckNumber = number;
    p.lastUsed = clock_();
    boundPeers(key);
}

void MessageQueue::tick()
{
    const qint64 now = clock_();
    // The due keys are collected first because the handling below adds to wakeups_ and removes
    // from it.
    QList<QString> due;
    while (!wakeups_.empty() && wakeups_.begin()->first <= now) {
        due << wakeups_.begin()->second;
        wakeups_.erase(wakeups_.begin());
    }
    for (const QString &key : std::as_const(due)) {
        const auto it = peers_.find(key);
        if (it == peers_.end())
            continue;
        Peer &p = it.value();
        // The wake-up was erased above. Left set, it would make reschedule erase a dead iterator,
        // or skip a new entry when the time is the same.
        p.wake = -1;
        for (qsizetype i = 0; i < p.out.size();) {
            Outgoing &m = p.out[i];
            if (m.due > now) {
                ++i;
                continue;
            }
            // Reached when the wait after the fifth copy is over, so the last copy gets its full
            // time for an ack too.
            if (m.copies >= maxCopies) {
                qCInfo(lcStation).noquote()
                    << QStringLiteral("No ack from %1 for message %2 after %3 copies, given up")
                           .arg(m.addressee, numberText(m.number))
                           .arg(m.copies);
                ++givenUp_;
                releaseOut(p, m);
                p.out.removeAt(i);
                continue;
            }
            sendCopy(m);
            ++i;
        }
        // The front is the oldest, so the loop can stop at the first message still in time.
        // Expired ones go before the pump, which would otherwise send them.
        while (!p.waiting.empty() && now - p.waiting.front().queued >= maxWaitMs_)
            dropWaiting(p, "waited too long for its turn");
        pump(key, p);
    }
    if (now - lastForget_ >= forgetEveryMs) {
        lastForget_ = now;
        forgetIdle();
    }
}

int MessageQueue::flush(const std::function<bool(int port)> &mayBurst)
{
    int waiting = 0;
    for (auto it = peers_.begin(); it != peers_.end(); ++it) {
        Peer &p = it.value();
        // Each round sends at least one message regardless of the window, then asks again for the
        // port of the new front. Without mayBurst only the ordinary pump runs.
        while (!p.waiting.empty() && mayBurst && mayBurst(p.waiting.front().port))
            pump(it.key(), p, true);
        pump(it.key(), p);
        waiting += int(p.waiting.size());
    }
    return waiting;
}

void MessageQueue::pump(const QString &key, Peer &p, bool unbounded)
{
    // One at a time when unbounded: the next may be for another port.
    bool once = unbounded;
    // When unbounded, only the first pass ignores the window; further passes need room in it.
    while (!p.waiting.empty() && (once || p.out.size() < maxOutstandingPerAddressee)) {
        once = false;
        Outgoing m = std::move(p.waiting.front());
        p.waiting.pop_front();
        (p.acks ? waitingAcking_ : waitingSilent_).erase(m.order);
        // Such a message goes out unnumbered and takes no place in the window, as no ack can end
        // it. It is not repeated.
        if (m.once) {
            transmit_(m.port, m.path, aprs::encodeMessage(m.addressee, m.text, QString()));
            release(m);
            continue;
        }
        m.number = nextMessageNumber();
        const QString number = numberText(m.number);
        // Encoded once and kept, so all copies are identical, including the reply-ack number known
        // at the first.
        m.info = p.replyAck
                     ? aprs::encodeMessage(m.addressee, m.text, number, true, p.replyAckNumber)
                     : aprs::encodeMessage(m.addressee, m.text, number);
        p.out.append(std::move(m));
        if (!p.acks)
            ++outSilent_;
        // Works on the stored element, so that due and copies are set where tick reads them.
        sendCopy(p.out.last());
    }
    reschedule(key, p);
}

QList<MessageQueue::Entry> MessageQueue::entries() const
{
    QList<Entry> list;
    for (const Peer &p : peers_) {
        for (const Outgoing &m : p.out)
            list.append({m.addressee, numberText(m.number), m.text, m.port, m.copies});
        for (const Outgoing &m : p.waiting)
            list.append({m.addressee, QString(), m.text, m.port, 0});
    }
    return list;
}

QList<MessageQueue::Waiting> MessageQueue::waitingMessages() const
{
    // In the order they were queued, across addressees.
    std::map<quint64, Waiting> ordered;
    // The map sorts by order, which grows across all addressees. Messages already out are not
    // included.
    for (const Peer &p : peers_)
        for (const Outgoing &m : p.waiting)
            ordered.emplace(m.order, Waiting{m.addressee, m.path, m.port, m.text, m.once});
    QList<Waiting> out;
    for (const auto &[order, w] : ordered)
        out.append(w);
    return out;
}

void MessageQueue::sendCopy(Outgoing &m)
{
    if (m.copies > 0)
        ++retries_;
    transmit_(m.port, m.path, m.info);
    // copies is still the index of this copy here: the first uses entry 0 and waits 30 s. tick
    // keeps it below maxCopies, within the array.
    m.due = clock_() + qint64(retryWaitSeconds[m.copies]) * 1000;
    ++m.copies;
}

void MessageQueue::continueNumbers(int next, std::function<void(int goOnFrom)> reserve)
{
    // A value outside the range, such as the 0 that toInt gives for unreadable text, starts again
    // at 1.
    nextNumber_ = next >= 1 && next <= messageNumbers ? next : 1;
    reserve_ = std::move(reserve);
    advancedSinceReserve_ = 0;
    // The number stored lies numberReserve ahead, so a restart skips numbers that may have been
    // used since. Were the reserve 20, starting at 41 would store 61; the shift by one keeps the
    // wrap within 1 to messageNumbers.
    if (reserve_)
        reserve_((nextNumber_ - 1 + numberReserve) % messageNumbers + 1);
}

void MessageQueue::keepNumbersIn(const QString &path)
{
    QFile kept(path);
    const int next = kept.open(QIODevice::ReadOnly) ? kept.read(16).trimmed().toInt() : 1;
    continueNumbers(next, [path](int goOnFrom) {
        QString failure;
        // A failed write is only logged; sending goes on with the numbers in memory.
        if (!writeFileAtomically(path, QByteArray::number(goOnFrom) + '\n', &failure))
            qCWarning(lcStation).noquote()
                << QStringLiteral("Cannot keep the message number in %1: %2").arg(path, failure);
    });
}

void MessageQueue::advanceNumber()
{
    nextNumber_ = nextNumber_ >= messageNumbers ? 1 : nextNumber_ + 1;
    // After numberReserve steps the next number has reached the stored one, so a new one is stored
    // before it is given out.
    if (reserve_ && ++advancedSinceReserve_ >= numberReserve) {
        advancedSinceReserve_ = 0;
        reserve_((nextNumber_ - 1 + numberReserve) % messageNumbers + 1);
    }
}

int MessageQueue::nextMessageNumber()
{
    // Numbers of messages still out are skipped; with every number out, one
    // is used twice rather than the message held back.
    for (int tries = 0; numbersOut_ < messageNumbers && tries < messageNumbers; ++tries) {
        const int n = nextNumber_;
        advanceNumber();
        if (numberInUse_[n] == 0) {
            ++numberInUse_[n];
            ++numbersOut_;
            return n;
        }
    }
    const int n = nextNumber_;
    advanceNumber();
    // With a number used twice the count is 2, and release frees it only when both messages have
    // ended.
    if (numberInUse_[n]++ == 0)
        ++numbersOut_;
    return n;
}

void MessageQueue::release(const Outgoing &m)
{
    // Waiting messages and those sent once have number 0 and hold none, so they only lower
    // queued_.
    if (m.number > 0 && numberInUse_[m.number] > 0 && --numberInUse_[m.number] == 0)
        --numbersOut_;
    --queued_;
}

void MessageQueue::releaseOut(const Peer &p, const Outgoing &m)
{
    release(m);
    if (!p.acks)
        --outSilent_;
}

void MessageQueue::reschedule(const QString &key, Peer &p)
{
    // The wake-up is the earliest of the copies' due times and the expiry of the front waiting
    // message; -1 means there is nothing to wait for.
    qint64 wake = -1;
    for (const Outgoing &m : std::as_const(p.out))
        wake = wake < 0 ? m.due : std::min(wake, m.due);
    if (!p.waiting.empty()) {
        const qint64 expiry = p.waiting.front().queued + maxWaitMs_;
        wake = wake < 0 ? expiry : std::min(wake, expiry);
    }
    if (wake == p.wake)
        return;
    // wakeAt is valid only while wake is not negative.
    if (p.wake >= 0)
        wakeups_.erase(p.wakeAt);
    p.wake = wake;
    if (wake >= 0)
        p.wakeAt = wakeups_.emplace(wake, key);
}

void MessageQueue::enforceBound()
{
    while (queued_ > maxQueued_) {
        // Messages out to stations that never acked (a flood of them, each
        // asking once) crowd out no message waiting for a station that
        // acks: theirs end with their copies, or with the bound on the
        // addressees known.
        if (waitingSilent_.empty() && queued_ - outSilent_ <= maxQueued_)
            return;
        // Silent addressees lose their waiting messages first. With a limit of 100, 120 queued and
        // 30 of them out to silent stations, the check above counts 90 and nobody else loses one.
        auto &index = !waitingSilent_.empty() ? waitingSilent_ : waitingAcking_;
        if (index.empty())
            return; // only messages already out: their copies end on their own
        const QString key = index.begin()->second;
        Peer &p = peers_[key];
        dropWaiting(p, "dropped: the message queue is full");
        // The front has changed, and with it the expiry that the wake-up may have been set for.
        reschedule(key, p);
    }
}

void MessageQueue::dropWaiting(Peer &p, const char *why)
{
    // A reference into the list, so logging, index and counters come before pop_front. The caller
    // makes sure the list is not empty.
    const Outgoing &m = p.waiting.front();
    qCWarning(lcStation).noquote()
        << QStringLiteral("Message to %1 %2: %3").arg(m.addressee, QLatin1String(why), m.text);
    (p.acks ? waitingAcking_ : waitingSilent_).erase(m.order);
    release(m);
    p.waiting.pop_front();
}

void MessageQueue::boundPeers(const QString &current)
{
    int givenUp = 0, dropped = 0;
    const qsizetype gone = peerBound_.enforce(
        peers_, [](const Peer &p) { return p.lastUsed; },
        [&current](const QString &key, const Peer &p) { return key == current || exchanging(p); },
        [&](const QString &, Peer &p) {
            // Runs for an entry about to be removed and takes its messages out of the shared
            // state. An index entry left behind would make enforceBound recreate the peer and drop
            // from an empty list.
            for (const Outgoing &m : std::as_const(p.waiting)) {
                (p.acks ? waitingAcking_ : waitingSilent_).erase(m.order);
                release(m);
            }
            for (const Outgoing &m : std::as_const(p.out))
                releaseOut(p, m);
            givenUp += int(p.out.size());
            dropped += int(p.waiting.size());
            if (p.wake >= 0)
                wakeups_.erase(p.wakeAt);
        });
    givenUp_ += quint64(givenUp);
    if (gone > 0)
        qCInfo(lcStation).noquote()
            << QStringLiteral("%1 addressees least recently used forgotten (%2 messages to them "
                              "given up, %3 waiting dropped): more than %4 addressees known")
                   .arg(gone)
                   .arg(givenUp)
                   .arg(dropped)
                   .arg(peerBound_.max());
}

void MessageQueue::forgetIdle()
{
    const qint64 now = clock_();
    pruneTable(peers_, [now](const Peer &p) {
        // With both lists empty no index or counter refers to the peer. Forgetting it also loses
        // what was learned about it: that it acks, and that it speaks reply-acks.
        return p.out.isEmpty() && p.waiting.empty() && now - p.lastUsed >= peerMemoryMs;
    });
}

} // namespace guidepost
