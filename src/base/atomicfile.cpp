#include "base/atomicfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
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

// A write's temporary file carries the sticky bit, which means nothing on
// a file, until the write is done; and the write holds a lock on it while
// its descriptor is open.
constexpr mode_t inProgressMark = S_ISVTX;

// Whether the temporary file at name is one a killed writer left: marked as
// a write's, locked by nobody, and still there a moment later (a live
// writer renames it within microseconds of letting go of its lock).
bool abandonedTemporary(const QByteArray &name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    bool abandoned = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & inProgressMark)
                     && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (abandoned) {
        ::usleep(20'000);
        struct stat again
        {
        };
        abandoned = ::lstat(name.constData(), &again) == 0 && again.st_ino == st.st_ino
                    && again.st_dev == st.st_dev;
    }
    ::close(fd);
    return abandoned;
}

// Temporary files of this target that killed writers left. QSaveFile names
// them target.XXXXXX (six letters and digits); where the file system makes
// unnamed ones, a name exists only between its link and its rename.
// Earlier versions named theirs target.PID-COUNT-RANDOM.tmp; those of a
// process that is gone are removed too. Files of other names, and files of
// this pattern a write did not make, are left alone.
void removeAbandoned(const QString &target)
{
    const QFileInfo info(target);
    const QString prefix = info.fileName() + QLatin1Char('.');
    const QDir folder = info.dir();
    const QStringList entries = folder.entryList({prefix + QLatin1Char('*')},
                                                 QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        const QStringView rest = QStringView(entry).sliced(prefix.size());
        const QString path = folder.filePath(entry);
        bool abandoned = false;
        if (rest.size() == 6 && std::all_of(rest.begin(), rest.end(), [](QChar c) {
                return c.isDigit() || (c.isLetter() && c < u'\x80');
            })) {
            abandoned = abandonedTemporary(QFile::encodeName(path));
        } else if (rest.endsWith(QLatin1String(".tmp"))) {
            bool ok = false;
            const qint64 pid = rest.left(rest.indexOf(u'-')).toLongLong(&ok);
            abandoned = ok && pid > 0 && pid != ::getpid() && ::kill(pid_t(pid), 0) != 0
                        && errno == ESRCH;
        }
        if (abandoned)
            QFile::remove(path);
    }
}

QString userName(uid_t uid)
{
    if (const passwd *pw = ::getpwuid(uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

QString groupName(gid_t gid)
{
    if (const group *gr = ::getgrgid(gid))
        return QString::fromLocal8Bit(gr->gr_name);
    return QString::number(gid);
}

// The bytes go to the descriptor here, not through QSaveFile::write: Qt 6.4
// commits a file whose buffered write failed part-way (a full disk, a size
// limit) as if it were whole.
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
    // Qt refuses to replace a file it may not write, with a text of its own.
    if (replacing && ::access(QFile::encodeName(target).constData(), W_OK) != 0)
        return fail(errnoText(errno));

    removeAbandoned(target);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const int fd = file.handle();
    // Held while the descriptor is open: a temporary locked is a live write's.
    ::flock(fd, LOCK_SH);
    // The replacement keeps the owner, group and rights of the file it
    // replaces: a command run as root for the service leaves the service's
    // files the service's. A new file made by root in a folder of another
    // user (the service's) is that user's.
    struct stat folder
    {
    };
    uid_t owner = ::geteuid();
    gid_t group = ::getegid();
    if (replacing) {
        owner = old.st_uid;
        group = old.st_gid;
    } else if (owner == 0
               && ::stat(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), &folder)
                      == 0
               && folder.st_uid != 0) {
        owner = folder.st_uid;
        group = folder.st_gid;
    }
    struct stat made
    {
    };
    if (::fstat(fd, &made) != 0)
        return fail(errnoText(errno));
    if ((made.st_uid != owner || made.st_gid != group) && ::fchown(fd, owner, group) != 0) {
        const int code = errno;
        file.cancelWriting();
        return fail(QStringLiteral("its owner (user %1, group %2) cannot be kept: %3; nothing "
                                   "was written")
                        .arg(userName(owner), groupName(group), errnoText(code)));
    }
    if (!writeAll(fd, bytes)) {
        const int code = errno;
        file.cancelWriting();
        return fail(errnoText(code));
    }
    // After the owner and the bytes, which both clear the set-id bits; with
    // the mark of a write in progress until the file has its name.
    struct stat now
    {
    };
    if (::fstat(fd, &now) != 0) {
        const int code = errno;
        file.cancelWriting();
        return fail(errnoText(code));
    }
    const mode_t mode = (replacing       ? old.st_mode
                         : newFileRights ? modeOf(newFileRights)
                                         : now.st_mode)
                        & 07777 & ~inProgressMark;
    if (::fchmod(fd, mode | inProgressMark) != 0) {
        const int code = errno;
        file.cancelWriting();
        return fail(errnoText(code));
    }
    if (!file.commit())
        return fail(file.errorString());
    ::chmod(QFile::encodeName(target).constData(), mode);
    syncFolder(target);
    return true;
}

} // namespace guidepost
