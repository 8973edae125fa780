// Preloaded into the tests when they run under qemu-user (a cross build):
// Qt starts processes with clone(CLONE_PIDFD) once the kernel answers
// waitid(P_PIDFD) as if it knew it, which the kernel does, but qemu-user 7.2
// refuses that clone with EINVAL, so every QProcess fails to start. Saying
// the kernel has no pidfd makes Qt fall back to a plain fork, which qemu
// emulates.

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

extern "C" long syscall(long number, ...) noexcept
{
    va_list ap;
    va_start(ap, number);
    long a[6];
    for (long &v : a)
        v = va_arg(ap, long);
    va_end(ap);
    if (number == SYS_waitid && a[0] == P_PIDFD) {
        errno = ENOSYS;
        return -1;
    }
    using Syscall = long (*)(long, ...);
    static const auto next = reinterpret_cast<Syscall>(dlsym(RTLD_NEXT, "syscall"));
    return next(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
