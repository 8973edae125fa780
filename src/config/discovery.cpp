#include "config/discovery.h"

#include "base/atomicfile.h"
#include "base/files.h"
#include "base/text.h"
#include "config/settings.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <memory>

namespace guidepost {

Q_LOGGING_CATEGORY(lcDiscovery, "guidepost.config.discovery")

namespace {

const QString xtrName = QStringLiteral("Guidepost.XTR");

// The host's entry in the per-user settings store. The store's folder is
// looked up afresh each time, since QSettings would otherwise keep the first
// XDG config folder it saw for the whole process.
std::unique_ptr<QSettings> userStore()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    auto store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Peak Systems"));
    store->beginGroup(QStringLiteral("UI-View32"));
    return store;
}

const QString programFolderKey = QStringLiteral("Program Folder");

// File names are appended to the folder directly, so it must end in "/".
QString asFolder(const QString &dir)
{
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')))
        return dir;
    return dir + QLatin1Char('/');
}

// Writing the store takes its lock file. A lock left by a process that
// did not end cleanly, or held by another start, makes the write wait until
// Qt finds it stale (about 30 s): say so, or the start seems to hang. A lock
// still empty a moment after it was made is what a start killed between
// making it and writing its process number left: nobody holds it, and Qt
// would wait the whole 30 s for it, so it is removed.
bool clearOrNameStoreLock(const QSettings &store)
{
    const QString lock = store.fileName() + QStringLiteral(".lock");
    constexpr qint64 momentMs = 1000;
    for (;;) {
        const QFileInfo info(lock);
        if (!info.exists())
            return false;
        if (info.size() > 0)
            break;
        const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
        if (age < momentMs) {
            QThread::msleep(ulong(std::clamp<qint64>(momentMs - age, 10, 100)));
            continue;
        }
        if (QFile::remove(lock)) {
            qCWarning(lcDiscovery).noquote()
                << QStringLiteral("Removed the empty lock %1 of the per-user settings %2, left "
                                  "by a start that was killed")
                       .arg(lock, store.fileName());
            return false;
        }
        break;
    }
    qint64 pid = 0;
    QString hostName, app;
    QLockFile(lock).getLockInfo(&pid, &hostName, &app);
    qCWarning(lcDiscovery).noquote()
        << QStringLiteral("The per-user settings %1 are locked by %2 (process %3%4); the start "
                          "waits until the lock is free or found stale (up to 30 s). A lock "
                          "left by a program that was killed can be deleted by hand.")
               .arg(store.fileName(), lock,
                    pid > 0 ? QString::number(pid) : QStringLiteral("unknown"),
                    hostName.isEmpty() ? QString() : QStringLiteral(" on ") + hostName);
    return true;
}

bool storeFolder(const QString &folder)
{
    auto store = userStore();
    store->setValue(programFolderKey, folder);
    QElapsedTimer waited;
    waited.start();
    const bool locked = clearOrNameStoreLock(*store);
    store->sync();
    if (locked && store->status() == QSettings::NoError)
        qCInfo(lcDiscovery).noquote()
            << QStringLiteral("The per-user settings %1 were written after %2 s")
                   .arg(store->fileName())
                   .arg(double(waited.elapsed()) / 1000.0, 0, 'f', 1);
    if (store->status() == QSettings::NoError)
        return true;
    qCWarning(lcDiscovery).noquote() << "Cannot record the station folder in" << store->fileName();
    return false;
}

QString defaultStationFolder()
{
    return asFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                    + QStringLiteral("/guidepost/station"));
}

} // namespace

void HostLocator::setOverride(const QString &hostDir)
{
    override_ = hostDir.isEmpty() ? QString() : asFolder(QDir(hostDir).absolutePath());
}

QString HostLocator::findUIView32() const
{
    if (!override_.isEmpty())
        return override_;
    return asFolder(userStore()->value(programFolderKey).toString());
}

void HostLocator::recordHostFolder(const QString &dir) const
{
    storeFolder(asFolder(dir));
}

QString HostLocator::ensureHostFolder(QString *error) const
{
    // A folder named for this run is made when missing, its last part only.
    if (!override_.isEmpty() && !QFileInfo(override_).isDir() && !QDir().mkdir(override_)) {
        if (error)
            *error = QStringLiteral("Cannot create the station folder %1").arg(override_);
        return {};
    }
    if (const QString known = findUIView32(); !known.isEmpty())
        return known;

    const QString folder = defaultStationFolder();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the station folder %1").arg(folder);
        return {};
    }
    // The folder serves this run even when it cannot be recorded; the next
    // start makes it again.
    if (!storeFolder(folder) && error)
        *error = QStringLiteral("Cannot record the station folder in the per-user settings");
    return folder;
}

QByteArray registrationText(const QString &executablePath)
{
    return "UI-Guidepost\r\n\"" + QFile::encodeName(executablePath) + "\"\r\nTrue\r\nTrue\r\n";
}

FileResult registerAddOn(const HostLocator &locator, const QString &executablePath)
{
    const QString folder = locator.findUIView32();
    if (folder.isEmpty())
        return {};
    const QByteArray wanted = registrationText(executablePath);
    // A registration that names this program is left as it is; one that
    // names another (an older copy, a moved one) or cannot be read is
    // written afresh, under the name it has.
    QString path = findFileAnyCase(folder, xtrName);
    if (!path.isEmpty()) {
        QFile old(path);
        if (old.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = old.readAll().split('\n');
            if (lines.size() > 1 && lines.at(1).trimmed() == wanted.split('\n').at(1).trimmed())
                return {};
        }
    } else {
        path = folder + xtrName;
    }
    if (QString why; !writeFileAtomically(path, wanted, &why))
        return FileResult::failure(
            QStringLiteral("The add-on could not register with the station: Cannot write %1: %2")
                .arg(path, why));
    qCInfo(lcDiscovery).noquote() << "Registered" << executablePath << "in" << path;
    return {};
}

} // namespace guidepost
