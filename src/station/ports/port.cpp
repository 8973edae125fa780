#include "station/ports/port.h"

#include "station/common/stationlog.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QThread>

#include <algorithm>
#include <sys/ioctl.h>
#include <termios.h>

namespace guidepost {

StationPort::StationPort(int number, QObject *parent)
    : QObject(parent)
    , number_(number)
{
}

QString portPhaseName(PortState::Phase phase)
{
    switch (phase) {
    case PortState::Phase::Opening:
        return QStringLiteral("opening");
    case PortState::Phase::Connecting:
        return QStringLiteral("connecting");
    case PortState::Phase::LoggingIn:
        return QStringLiteral("logging in");
    case PortState::Phase::Up:
        return QStringLiteral("up");
    case PortState::Phase::ReceiveOnly:
        return QStringLiteral("receive only");
    case PortState::Phase::Reconnecting:
        return QStringLiteral("reconnecting");
    case PortState::Phase::Ended:
        return QStringLiteral("ended");
    }
    return {};
}

QString PortState::text() const
{
    return detail.isEmpty() ? portPhaseName(phase) : detail;
}

void StationPort::setState(PortState::Phase phase, const QString &detail)
{
    const PortState next{phase, detail};
    if (next == state_)
        return;
    state_ = next;
    Q_EMIT stateChanged(state_);
}

void StationPort::setTransmitBlock(const QString &reason)
{
    block_ = reason;
}

// ---------------------------------------------------------------- output

OutputQueue::OutputQueue(qsizetype limit)
    : limit_(limit)
{
}

QStringList OutputQueue::push(const QByteArray &bytes, const QString &text)
{
    QStringList dropped;
    // The front packet, once begun, must be finished: a cut frame would
    // garble the stream.
    const size_t keep = offset_ > 0 ? 1 : 0;
    while (items_.size() > keep && bytes_ + bytes.size() > limit_) {
        const auto it = items_.begin() + qsizetype(keep);
        bytes_ -= it->bytes.size();
        dropped << it->text;
        items_.erase(it);
    }
    items_.push_back({bytes, text});
    bytes_ += bytes.size();
    return dropped;
}

QByteArrayView OutputQueue::next() const
{
    if (items_.empty())
        return {};
    return QByteArrayView(items_.front().bytes).sliced(offset_);
}

QByteArray OutputQueue::peek(qsizetype max) const
{
    QByteArray out;
    qsizetype skip = offset_;
    for (const Item &i : items_) {
        if (out.size() >= max)
            break;
        out += QByteArrayView(i.bytes).sliced(skip).first(
            std::min(i.bytes.size() - skip, max - out.size()));
        skip = 0;
    }
    return out;
}

void OutputQueue::written(qsizetype n)
{
    while (n > 0 && !items_.empty()) {
        const qsizetype rest = items_.front().bytes.size() - offset_;
        if (n < rest) {
            offset_ += n;
            return;
        }
        n -= rest;
        bytes_ -= items_.front().bytes.size();
        items_.pop_front();
        offset_ = 0;
    }
}

QString OutputQueue::nextText() const
{
    return items_.empty() ? QString() : items_.front().text;
}

QStringList OutputQueue::takeAll()
{
    QStringList texts;
    for (const Item &i : items_)
        texts << i.text;
    items_.clear();
    offset_ = bytes_ = 0;
    return texts;
}

void OutputReport::dropped(const QStringList &texts, qsizetype waitingBytes)
{
    if (texts.isEmpty())
        return;
    const QString who
        = QStringLiteral("Port %1 (%2)").arg(port_->number()).arg(port_->description());
    if (!stalled_) {
        stalled_ = true;
        qCWarning(lcStation).noquote()
            << QStringLiteral("%1: the far end does not read; %2 bytes wait, the oldest "
                              "output is dropped")
                   .arg(who)
                   .arg(waitingBytes);
    }
    for (const QString &t : texts)
        qCWarning(lcStation).noquote() << QStringLiteral("%1: dropped unsent: %2").arg(who, t);
}

void OutputReport::undelivered(const QStringList &texts, const QString &why) const
{
    if (texts.isEmpty())
        return;
    const QString who
        = QStringLiteral("Port %1 (%2)").arg(port_->number()).arg(port_->description());
    qCWarning(lcStation).noquote()
        << QStringLiteral("%1: %2 packets not delivered (%3)").arg(who).arg(texts.size()).arg(why);
    for (const QString &t : texts)
        qCWarning(lcStation).noquote() << QStringLiteral("%1: not delivered: %2").arg(who, t);
}

namespace {
// What a device holds beyond this goes into its queue instead.
constexpr qint64 deviceHighWater = 64 * 1024;
// More than a kernel's send queue holds (TCP's largest default is 4 MiB).
constexpr qsizetype kernelQueueBound = 8 * 1024 * 1024;

// Bytes the kernel still holds for the descriptor: unacknowledged on a
// TCP socket, not yet on the line of a serial port.
int kernelQueued(int fd)
{
    int n = 0;
    if (fd < 0 || ::ioctl(fd, TIOCOUTQ, &n) != 0)
        return 0;
    return n;
}
} // namespace

DeviceOutput::DeviceOutput(StationPort *port, QIODevice *device, std::function<int()> fd)
    : port_(port)
    , device_(device)
    , fd_(std::move(fd))
    , report_(port)
{
    connect(device_, &QIODevice::bytesWritten, this, &DeviceOutput::passedOn);
}

void DeviceOutput::send(const QByteArray &bytes, const QString &text)
{
    report_.dropped(queue_.push(bytes, text), queue_.bytes());
    pump();
}

void DeviceOutput::pump()
{
    while (!queue_.isEmpty() && device_->isOpen() && device_->bytesToWrite() < deviceHighWater) {
        const QByteArrayView next = queue_.next();
        const qint64 n = device_->write(next.data(), next.size());
        if (n <= 0)
            return;
        // The packet is named by the part that finishes it.
        inDevice_.emplace_back(qsizetype(n), n >= next.size() ? queue_.nextText() : QString());
        queue_.written(n);
    }
    if (queue_.isEmpty())
        report_.flowing();
}

void DeviceOutput::passedOn(qint64 n)
{
    while (n > 0 && !inDevice_.empty()) {
        auto &front = inDevice_.front();
        const qint64 used = std::min<qint64>(n, front.first);
        front.first -= used;
        n -= used;
        const bool whole = front.first == 0;
        inKernel_.emplace_back(qsizetype(used), whole ? front.second : QString());
        inKernelBytes_ += qsizetype(used);
        if (whole)
            inDevice_.pop_front();
    }
    while (inKernelBytes_ > kernelQueueBound && !inKernel_.empty()) {
        inKernelBytes_ -= inKernel_.front().first;
        inKernel_.pop_front();
    }
    pump();
}

QStringList DeviceOutput::takeAll()
{
    inKernel_.clear();
    inKernelBytes_ = 0;
    QStringList lost;
    for (const auto &d : inDevice_)
        if (!d.second.isEmpty())
            lost << d.second;
    inDevice_.clear();
    lost += queue_.takeAll();
    return lost;
}

void DeviceOutput::drop(const QString &why)
{
    report_.undelivered(takeAll(), why);
    report_.flowing();
}

bool DeviceOutput::pending() const
{
    return device_->isOpen()
           && (!queue_.isEmpty() || device_->bytesToWrite() > 0 || kernelQueued(fd_()) > 0);
}

void DeviceOutput::flushStep(QDeadlineTimer until)
{
    pump();
    if (device_->bytesToWrite() > 0) {
        device_->waitForBytesWritten(int(std::max<qint64>(1, until.remainingTime())));
        return;
    }
    // Handed to the kernel is not yet delivered: a socket closed with data
    // still in the kernel's queue can lose it.
    if (kernelQueued(fd_()) > 0)
        QThread::msleep(ulong(std::clamp<qint64>(until.remainingTime(), 1, 5)));
}

void DeviceOutput::flushEnd()
{
    // The packets whose bytes are still in the kernel's queue, the latest
    // ones, were handed on but never taken by the far end.
    QStringList inKernel;
    qsizetype held = device_->isOpen() ? kernelQueued(fd_()) : 0;
    for (auto it = inKernel_.rbegin(); held > 0 && it != inKernel_.rend(); ++it) {
        if (!it->second.isEmpty())
            inKernel.prepend(it->second);
        held -= it->first;
    }
    report_.undelivered(inKernel + takeAll(),
                        device_->isOpen() ? QStringLiteral("the far end did not take them in time")
                                          : QStringLiteral("the link is down"));
}

void DeviceOutput::flush(QDeadlineTimer deadline)
{
    while (pending() && !deadline.hasExpired())
        flushStep(deadline);
    flushEnd();
}

void StationPort::flush()
{
    flushTogether({this}, QDeadlineTimer(flushLimitMs));
}

void flushTogether(const QList<StationPort *> &ports, QDeadlineTimer deadline)
{
    // Short steps in turn: a port that never reads holds the others up by
    // one step at a time, never by the whole bound.
    constexpr int stepMs = 10;
    // A long step of the ending: said as it starts and ends, so that the
    // log shows what the process waits for.
    QStringList waiting;
    for (StationPort *p : ports)
        if (p->flushPending())
            waiting << QString::number(p->number());
    QElapsedTimer took;
    took.start();
    if (!waiting.isEmpty())
        qCInfo(lcStation).noquote()
            << QStringLiteral("Waiting up to %1 ms for port %2 to pass on what was sent")
                   .arg(deadline.remainingTime())
                   .arg(waiting.join(QStringLiteral(", ")));
    for (bool pending = !waiting.isEmpty(); pending && !deadline.hasExpired();) {
        pending = false;
        for (StationPort *p : ports) {
            if (deadline.hasExpired() || !p->flushPending())
                continue;
            pending = true;
            const qint64 left = deadline.remainingTime();
            p->flushStep(QDeadlineTimer(left < 0 ? stepMs : std::min<qint64>(stepMs, left)));
        }
    }
    // Said before the ports name what they could not deliver, so that the
    // figure is the wait alone.
    if (!waiting.isEmpty())
        qCInfo(lcStation).noquote()
            << QStringLiteral("The ports passed on what they could in %1 ms").arg(took.elapsed());
    for (StationPort *p : ports)
        p->flushEnd();
}

// ---------------------------------------------------------------- reconnecting

int Backoff::nextUnits()
{
    const int s = next_;
    next_ = std::min(next_ * 2, 60);
    return s;
}

ReconnectingPort::ReconnectingPort(int number, QObject *parent)
    : StationPort(number, parent)
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] { connectNow(); });
    steady_.setSingleShot(true);
    connect(&steady_, &QTimer::timeout, this, [this] { backoff_.reset(); });
}

void ReconnectingPort::open()
{
    connectNow();
}

void ReconnectingPort::setDelayUnit(int ms)
{
    unitMs_ = std::max(1, ms);
}

void ReconnectingPort::connectionUp(PortState::Phase phase, const QString &detail)
{
    retry_.stop();
    // A link that drops at once after each success must not be tried at
    // once again: the delays start again only after it stayed up.
    steady_.start(60 * unitMs_);
    setState(phase, detail);
    Q_EMIT connected();
}

void ReconnectingPort::connectionLost(const QString &why)
{
    steady_.stop();
    if (retry_.isActive())
        return;
    const int units = backoff_.nextUnits();
    const int ms = units * unitMs_;
    const QString wait = ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000)
                                        : QStringLiteral("%1 ms").arg(ms);
    setState(PortState::Phase::Reconnecting,
             QStringLiteral("%1; reconnecting in %2").arg(why, wait));
    retry_.start(ms);
}

} // namespace guidepost
