#include "core/programfolder.h"

#include "base/atomicfile.h"
#include "base/files.h"
#include "config/settings.h"
#include "core/corelog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace guidepost {

namespace {

QString canonicalOrClean(const QString &dir)
{
    const QString c = QFileInfo(dir).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QDir(dir).absolutePath()) : c;
}

bool writableFolder(const QString &dir)
{
    return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}

// Whether the process a lock names has ended (or its number now belongs to
// another program), seen from any user: Qt's own test opens the lock for
// writing to remove it, which a lock of another user (a root run that was
// killed) refuses.
bool lockProcessGone(qint64 pid, const QString &host, const QString &app)
{
    if (pid <= 0 || (!host.isEmpty() && host != QSysInfo::machineHostName()))
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (app.isEmpty() || !comm.open(QIODevice::ReadOnly))
        return false;
    // The kernel keeps the first 15 bytes of the name. A process named as
    // this one is counts as alive too: under an emulator (qemu-user) every
    // program has the emulator's name.
    const QByteArray name = comm.readAll().trimmed();
    QFile own(QStringLiteral("/proc/self/comm"));
    const QByteArray ownName = own.open(QIODevice::ReadOnly) ? own.readAll().trimmed()
                                                             : QByteArray();
    return name != app.toLocal8Bit().left(15) && name != ownName;
}

QString fileOwner(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("an unknown user");
    if (const passwd *pw = ::getpwuid(st.st_uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return QStringLiteral("user %1").arg(st.st_uid);
}

QString userDataFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/guidepost"));
}

} // namespace

bool insideBuildTree(const QString &dir)
{
    QDir d(canonicalOrClean(dir));
    for (;;) {
        if (QFileInfo::exists(d.filePath(QStringLiteral("CMakeCache.txt"))))
            return true;
        if (!d.cdUp())
            return false;
    }
}

ProgramFolder chooseProgramFolder(const QString &executablePath, const QString &stateDirectory,
                                  const QStringList &installedBinDirs)
{
    ProgramFolder p;
    // A service may be given several state folders; the first is ours.
    const QString state = stateDirectory.section(QLatin1Char(':'), 0, 0);
    if (!state.isEmpty()) {
        p.folder = QDir::cleanPath(QDir(state).absolutePath());
        p.stationFolder = p.folder + QStringLiteral("/station/");
        p.why = QStringLiteral("the service's state folder");
        return p;
    }

    const QString exeFolder = canonicalOrClean(QFileInfo(executablePath).absolutePath());
    bool installed = false;
    for (const QString &bin : installedBinDirs)
        installed = installed || (!bin.isEmpty() && canonicalOrClean(bin) == exeFolder);

    if (installed)
        p.why = QStringLiteral("an installed copy");
    else if (insideBuildTree(exeFolder))
        p.why = QStringLiteral("a copy in a build tree");
    else if (!writableFolder(exeFolder))
        p.why = QStringLiteral("the executable's folder cannot be written");

    if (p.why.isEmpty()) {
        p.folder = exeFolder;
        p.why = QStringLiteral("the executable's folder");
    } else {
        p.folder = userDataFolder();
        p.formerFolder = exeFolder;
    }
    return p;
}

ProgramFolder chooseProgramFolder(const QString &executablePath, const QString &stateDirectory)
{
    return chooseProgramFolder(
        executablePath, stateDirectory,
        QString::fromUtf8(GUIDEPOST_INSTALL_BINDIRS).split(QLatin1Char(':'), Qt::SkipEmptyParts));
}

QStringList takeOverFormerFiles(const QString &from, const QString &to, QString *error)
{
    QStringList copied;
    if (from.isEmpty() || canonicalOrClean(from) == canonicalOrClean(to) || settingsFilePresent(to))
        return copied;
    for (const QString &name : {QStringLiteral("guidepost.ini"), QStringLiteral("guidepost.obj")}) {
        const QString source = findFileAnyCase(from, name);
        if (source.isEmpty() || !findFileAnyCase(to, name).isEmpty())
            continue;
        const QString found = QFileInfo(source).fileName();
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Cannot read %1 to take it over: %2")
                             .arg(source, in.errorString());
            continue;
        }
        const QString target = QDir(to).filePath(found);
        if (QString why; !writeFileAtomically(target, in.readAll(), &why, in.permissions())) {
            if (error)
                *error = QStringLiteral("Cannot write %1: %2").arg(target, why);
            continue;
        }
        qCInfo(lcCore).noquote() << "Took over" << source << "into the program folder" << to
                                 << "(the old file is left in place)";
        copied << found;
    }
    return copied;
}

FolderLock::~FolderLock() = default;

bool FolderLock::lock(const QString &folder, const QString &fileName, const QString &what,
                      QString *error)
{
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(fileName));
    // Held for the whole run: only a lock whose process is gone is stale.
    lock->setStaleLockTime(0);
    // The lock file names the program, and a lock counts as stale when the
    // process of its number runs another executable. So it must carry the
    // executable's own name, not the application's display name.
    auto tryLock = [&lock] {
        const QString displayName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(
            QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', -1));
        const bool locked = lock->tryLock(0);
        QCoreApplication::setApplicationName(displayName);
        return locked;
    };
    qint64 pid = 0;
    QString host, app;
    bool locked = tryLock();
    if (!locked && lock->error() == QLockFile::LockFailedError) {
        // A lock taken a moment ago may not hold its process number yet;
        // one that still holds none is what a process killed in that moment
        // left, and Qt would never find it stale.
        bool known = lock->getLockInfo(&pid, &host, &app);
        for (int i = 0; !known && i < 20; ++i) {
            QThread::msleep(10);
            known = lock->getLockInfo(&pid, &host, &app);
        }
        if (!known && lock->removeStaleLockFile()) {
            qCWarning(lcCore).noquote()
                << QStringLiteral("Removed the lock %1 that named no process")
                       .arg(lock->fileName());
            locked = tryLock();
        }
        // A lock whose process is gone that Qt could not remove: it belongs
        // to another user. The folder is ours to write, so it is replaced,
        // under Qt's own guard against two removers at once.
        if (!locked && known && lock->error() == QLockFile::LockFailedError
            && lockProcessGone(pid, host, app)) {
            QLockFile guard(lock->fileName() + QStringLiteral(".rmlock"));
            qint64 again = 0;
            QString againHost, againApp;
            if (guard.tryLock(0) && lock->getLockInfo(&again, &againHost, &againApp) && again == pid
                && lockProcessGone(again, againHost, againApp)) {
                const QString owner = fileOwner(lock->fileName());
                if (QFile::remove(lock->fileName())) {
                    qCWarning(lcCore).noquote()
                        << QStringLiteral("Took over the lock %1 of process %2, which has ended "
                                          "(the file belonged to %3)")
                               .arg(lock->fileName())
                               .arg(pid)
                               .arg(owner);
                    locked = tryLock();
                }
            }
        }
    }
    if (locked) {
        lock_ = std::move(lock);
        return true;
    }
    if (!error)
        return false;
    switch (lock->error()) {
    case QLockFile::LockFailedError: {
        const bool known = lock->getLockInfo(&pid, &host, &app);
        if (known) {
            *error = QStringLiteral("The %1 %2 is in use by process %3 (%4) on %5")
                         .arg(what, folder)
                         .arg(pid)
                         .arg(app.isEmpty() ? QStringLiteral("an unknown program") : app,
                              host.isEmpty() ? QStringLiteral("this machine") : host);
        } else {
            *error = QStringLiteral("The %1 %2 is in use by another process (%3)")
                         .arg(what, folder, lock->fileName());
        }
        break;
    }
    case QLockFile::PermissionError:
        *error = QStringLiteral("Cannot lock the %1 %2: no permission to create %3")
                     .arg(what, folder, lock->fileName());
        break;
    default: {
        // Qt gives no reason; a full file system is the likely one.
        const QStorageInfo fs(folder);
        *error = QStringLiteral("Cannot lock the %1 %2 (%3)%4")
                     .arg(what, folder, lock->fileName(),
                          fs.isValid() && fs.bytesAvailable() == 0
                              ? QStringLiteral(": no space left on its file system")
                              : QString());
        break;
    }
    }
    return false;
}

} // namespace guidepost
