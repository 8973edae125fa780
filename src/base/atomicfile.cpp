#include "base/atomicfile.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace guidepost {

namespace {

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

mode_t modeOf(QFileDevice::Permissions p)
{
    mode_t m = 0;
    if (p & QFileDevice::ReadOwner)
        m |= S_IRUSR;
    if (p & QFileDevice::WriteOwner)
        m |= S_IWUSR;
    if (p & QFileDevice::ExeOwner)
        m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup)
        m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup)
        m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup)
        m |= S_IXGRP;
    if (p & QFileDevice::ReadOther)
        m |= S_IROTH;
    if (p & QFileDevice::WriteOther)
        m |= S_IWOTH;
    if (p & QFileDevice::ExeOther)
        m |= S_IXOTH;
    return m;
}

// A name beside the target that no other write, in this process or another,
// is using: the process id, a count, and a random part; created exclusively.
int createTemporary(const QString &target, mode_t mode, QByteArray &name)
{
    static QAtomicInteger<quint32> counter;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = QFile::encodeName(target) + '.' + QByteArray::number(::getpid()) + '-'
               + QByteArray::number(counter.fetchAndAddRelaxed(1)) + '-'
               + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Temporary files of this target left by a writer that was killed: their
// process is gone, so no write is using them any more.
void removeAbandoned(const QString &target)
{
    const QFileInfo info(target);
    const QString prefix = info.fileName() + QLatin1Char('.');
    const QDir folder = info.dir();
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (!entry.startsWith(prefix) || !entry.endsWith(QLatin1String(".tmp")))
            continue;
        const QStringView rest = QStringView(entry).sliced(prefix.size());
        bool ok = false;
        const qint64 pid = rest.left(rest.indexOf(u'-')).toLongLong(&ok);
        if (ok && pid > 0 && pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(folder.filePath(entry));
    }
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The folder's own entry is synced too, so the rename survives a power cut.
void syncFolder(const QString &file)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *why,
                         QFileDevice::Permissions newFileRights)
{
    auto fail = [why](const QString &cause) {
        if (why)
            *why = cause;
        return false;
    };

    // Writing through a link: the file replaced is the link's final target.
    QString target = path;
    struct stat linkInfo
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        target = QFileInfo(path).canonicalFilePath();
        if (target.isEmpty())
            return fail(QStringLiteral("it is a symbolic link to %1, which does not exist; "
                                       "nothing was written")
                            .arg(QFileInfo(path).symLinkTarget()));
    }

    struct stat old
    {
    };
    const bool replacing = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        return fail(errnoText(EISDIR));
    // New files: the rights asked for, or those of any new file (the umask applies).
    const mode_t newMode = newFileRights ? modeOf(newFileRights) : mode_t(0666);

    removeAbandoned(target);
    QByteArray tmp;
    const int fd = createTemporary(target, replacing ? mode_t(0600) : newMode, tmp);
    if (fd < 0)
        return fail(errnoText(errno));
    auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(tmp.constData());
        return fail(errnoText(code));
    };
    // The replacement keeps the rights of the file it replaces.
    if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
        return abandon(errno);
    if (!writeAll(fd, bytes))
        return abandon(errno);
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(tmp.constData());
        return fail(errnoText(code));
    }
    if (std::rename(tmp.constData(), QFile::encodeName(target).constData()) != 0) {
        const int code = errno;
        ::unlink(tmp.constData());
        return fail(errnoText(code));
    }
    syncFolder(target);
    return true;
}

} // namespace guidepost
