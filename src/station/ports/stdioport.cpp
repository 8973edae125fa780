#include "station/ports/stdioport.h"

#include "station/common/stationlog.h"

#include <QDeadlineTimer>
#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace guidepost {

StdioPort::StdioPort(int number, int inputFd, int outputFd, QObject *parent)
    : StationPort(number, parent)
    , in_(inputFd)
    , out_(outputFd)
{
}

StdioPort::~StdioPort() = default;

void StdioPort::open()
{
    // A reader that goes away must show as a failed write and end the run
    // the way the end of input does, not kill the process on the spot.
    ::signal(SIGPIPE, SIG_IGN);
    notifier_ = std::make_unique<QSocketNotifier>(in_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &StdioPort::readInput);
    writable_ = std::make_unique<QSocketNotifier>(out_, QSocketNotifier::Write);
    writable_->setEnabled(false);
    connect(writable_.get(), &QSocketNotifier::activated, this, [this] { pump(); });
    setState(PortState::Phase::Up, QStringLiteral("reading standard input"));
}

void StdioPort::readInput()
{
    if (ended_)
        return;
    // Up to 64 KiB a pass: a file or a busy pipe is read in few passes of
    // the event loop, each of which costs a poll and a write of the log.
    char buf[64 * 1024];
    const ssize_t n = ::read(in_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    const qsizetype droppedBefore = reader_.dropped();
    take(n > 0 ? reader_.feed(QByteArrayView(buf, n)) : reader_.finish());
    // One line for each line dropped (a read may hold several).
    for (qsizetype d = droppedBefore; d < reader_.dropped(); ++d)
        qCWarning(lcStationStdio) << "Input line longer than" << maxLine << "bytes dropped";
    if (n <= 0)
        end(QStringLiteral("end of input"));
}

void StdioPort::end(const QString &state)
{
    if (ended_)
        return;
    ended_ = true;
    if (notifier_)
        notifier_->setEnabled(false);
    setState(PortState::Phase::Ended, state);
    Q_EMIT inputEnded();
}

void StdioPort::take(QList<QByteArray> lines)
{
    for (QByteArray &line : lines) {
        if (QByteArrayView(line).trimmed().isEmpty())
            continue;
        if (auto p = parseTnc2(std::move(line)))
            received(std::move(*p));
        else
            qCWarning(lcStationStdio).noquote()
                << "Not a TNC2 packet (SRC>DEST,PATH:INFO), ignored:" << QString::fromLatin1(line);
    }
    reader_.recycle(std::move(lines));
}

bool StdioPort::transmit(const Packet &packet)
{
    if (outputGone_)
        return false;
    const QByteArray line = toTnc2(packet);
    report_.dropped(queue_.push(line + '\n', QString::fromLatin1(line)), queue_.bytes());
    return pump();
}

bool StdioPort::pump()
{
    while (!outputGone_ && !queue_.isEmpty()) {
        // Writable means a pipe has room for PIPE_BUF bytes at least, so a
        // write of no more never blocks, whatever the descriptor's mode.
        pollfd p{out_, POLLOUT, 0};
        const int ready = ::poll(&p, 1, 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0 || (ready > 0 && !(p.revents & (POLLOUT | POLLERR | POLLHUP)))) {
            if (writable_)
                writable_->setEnabled(true);
            return true;
        }
        const QByteArray next = queue_.peek(PIPE_BUF);
        const ssize_t n = ::write(out_, next.constData(), size_t(next.size()));
        if (n < 0) {
            const int err = errno;
            if (err == EINTR || err == EAGAIN)
                continue;
            outputClosed(err);
            return false;
        }
        queue_.written(n);
    }
    if (writable_)
        writable_->setEnabled(false);
    report_.flowing();
    return !outputGone_;
}

void StdioPort::outputClosed(int err)
{
    qCWarning(lcStationStdio) << "Cannot write to standard output:" << strerror(err);
    report_.undelivered(queue_.takeAll(), QStringLiteral("standard output closed"));
    if (writable_)
        writable_->setEnabled(false);
    if (err == EPIPE) {
        // Nobody reads what goes on the air any more: the far end is gone.
        // Ended from the event loop, as the station is in the middle of
        // sending.
        outputGone_ = true;
        QMetaObject::invokeMethod(
            this, [this] { end(QStringLiteral("standard output closed")); }, Qt::QueuedConnection);
    }
}

bool StdioPort::flushPending()
{
    return !outputGone_ && !queue_.isEmpty();
}

void StdioPort::flushStep(QDeadlineTimer until)
{
    pollfd p{out_, POLLOUT, 0};
    if (::poll(&p, 1, int(std::max<qint64>(1, until.remainingTime()))) < 0 && errno != EINTR)
        return;
    pump();
}

void StdioPort::flushEnd()
{
    if (!outputGone_)
        report_.undelivered(
            queue_.takeAll(),
            QStringLiteral("the reader of standard output did not take them in time"));
}

} // namespace guidepost
