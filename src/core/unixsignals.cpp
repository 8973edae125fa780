/*
 * Carries SIGTERM, SIGINT and SIGHUP from the signal handler into the Qt event loop. The handler
 * writes the signal number as one byte into a socket pair; a notifier on the other end reads it
 * and emits terminationRequested, where ordinary Qt code may run. The pair belongs to the whole
 * process, so the class is meant for one object at a time.
 */
#include "core/unixsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace guidepost {

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int sig)
{
    // A handler can interrupt any code, even an allocation, so it keeps to write(), which POSIX
    // allows here.
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
}
} // namespace

UnixSignals::UnixSignals(QObject *parent)
    : QObject(parent)
{
    // Non-blocking at both ends: the handler cannot hang on a full buffer, and the read loop below
    // ends once the bytes are used up. If the pair cannot be made, no handler is installed and the
    // signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char b = 0;
        while (::read(signalPipe[0], &b, 1) == 1)
            Q_EMIT terminationRequested(b);
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // Interrupted system calls that can be restarted go on instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

UnixSignals::~UnixSignals()
{
    // The default action returns, so a later signal ends the process directly.
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

} // namespace guidepost
