/*
 * Carries packets as lines of TNC2 text over two file descriptors. The event loop calls the reader
 * when input is ready; it collects bytes in a buffer, cuts them into lines and emits a packet for
 * each line that parses. Sending writes one line directly, blocking or not as the descriptor does.
 * The end of input and a closed output both finish the port through the same method, which acts
 * once.
 */
#include "station/stdioport.h"

#include "station/stationlog.h"

#include <QMetaObject>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace guidepost {

namespace {
constexpr qsizetype maxLine = 4096;
}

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
    // Created here and not in the constructor, so no input is read before open() is called.
    notifier_ = std::make_unique<QSocketNotifier>(in_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &StdioPort::readInput);
    setState(QStringLiteral("reading standard input"));
}

void StdioPort::readInput()
{
    // The output may have closed first; input still waiting is then left unread.
    if (ended_)
        return;
    char buf[4096];
    const ssize_t n = ::read(in_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // Zero is the end of input, and a read error other than the two above is handled the same way.
    // A last line without a newline is delivered before the end is announced.
    if (n <= 0) {
        takeLines(true);
        end(QStringLiteral("end of input"));
        return;
    }
    pending_.append(buf, n);
    takeLines(false);
}

void StdioPort::end(const QString &state)
{
    // The first cause to arrive sets the final state, and inputEnded() is emitted once.
    if (ended_)
        return;
    ended_ = true;
    if (notifier_)
        notifier_->setEnabled(false);
    setState(state);
    Q_EMIT inputEnded();
}

void StdioPort::takeLines(bool atEnd)
{
    for (;;) {
        qsizetype nl = pending_.indexOf('\n');
        QByteArray line;
        if (nl >= 0) {
            line = pending_.left(nl);
            pending_.remove(0, nl + 1);
        } else if (atEnd && !pending_.isEmpty()) {
            line = pending_;
            pending_.clear();
        } else {
            // The limit is on an unfinished line: 4096 bytes may wait for their newline, one more
            // and the buffer is emptied so that it cannot grow without bound.
            if (pending_.size() > maxLine) {
                qCWarning(lcStationStdio) << "Input line longer than" << maxLine
                                          << "bytes dropped";
                pending_.clear();
            }
            return;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (const auto p = parseTnc2(line))
            Q_EMIT received(*p);
        else
            qCWarning(lcStationStdio).noquote()
                << "Not a TNC2 packet (SRC>DEST,PATH:INFO), ignored:" << QString::fromLatin1(line);
    }
}

bool StdioPort::transmit(const Packet &packet)
{
    if (outputGone_)
        return false;
    const QByteArray line = toTnc2(packet) + '\n';
    qsizetype done = 0;
    // A write may take just part of the line, so the loop goes on from the first byte not yet
    // written.
    while (done < line.size()) {
        const ssize_t n = ::write(out_, line.constData() + done, size_t(line.size() - done));
        if (n < 0) {
            const int err = errno;
            if (err == EINTR)
                continue;
            qCWarning(lcStationStdio) << "Cannot write to standard output:" << strerror(err);
            if (err == EPIPE) {
                // Nobody reads what goes on the air any more: the far end is
                // gone. Ended from the event loop, as the station is in the
                // middle of sending.
                outputGone_ = true;
                QMetaObject::invokeMethod(
                    this, [this] { end(QStringLiteral("standard output closed")); },
                    Qt::QueuedConnection);
            }
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace guidepost
