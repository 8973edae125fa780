#pragma once
// Makes this process's writes fail past a few bytes ("File too large"), as a
// full disk would; unlike folder rights it holds for root as well.

#include <csignal>
#include <sys/resource.h>

namespace guidepost::test {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes = 1)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace guidepost::test
