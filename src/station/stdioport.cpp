#include "station/stdioport.h"

#include "station/stationlog.h"

#include <cerrno>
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
    notifier_ = std::make_unique<QSocketNotifier>(in_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &StdioPort::readInput);
    setState(QStringLiteral("reading standard input"));
}

void StdioPort::readInput()
{
    if (ended_)
        return;
    char buf[4096];
    const ssize_t n = ::read(in_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        ended_ = true;
        notifier_->setEnabled(false);
        takeLines(true);
        setState(QStringLiteral("end of input"));
        Q_EMIT inputEnded();
        return;
    }
    pending_.append(buf, n);
    takeLines(false);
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
    const QByteArray line = toTnc2(packet) + '\n';
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(out_, line.constData() + done, size_t(line.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            qCWarning(lcStationStdio) << "Cannot write to standard output:" << strerror(errno);
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace guidepost
