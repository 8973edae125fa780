#include "config/discovery.h"

#include "base/atomicfile.h"
#include "base/text.h"
#include "config/configlog.h"
#include "config/settings.h" // findFileAnyCase

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace guidepost {

namespace {

const QString xtrName = QStringLiteral("Guidepost.XTR");
const QString stationIniName = QStringLiteral("uiview32.ini");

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
    auto store = userStore();
    store->setValue(programFolderKey, asFolder(dir));
    store->sync();
    if (store->status() != QSettings::NoError)
        qCWarning(lcConfig).noquote() << "Cannot record the station folder in" << store->fileName();
}

QString HostLocator::ensureHostFolder(QString *error) const
{
    if (const QString known = findUIView32(); !known.isEmpty())
        return known;

    const QString folder = defaultStationFolder();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the station folder %1").arg(folder);
        return {};
    }
    // A station settings file left from an earlier run is kept as it is.
    if (findFileAnyCase(folder, stationIniName).isEmpty()) {
        const QByteArray ini = "[STATION]\r\n"
                               "CALLSIGN=NOCALL\r\n"
                               "LATITUDE=0000.00N\r\n"
                               "LONGITUDE=00000.00W\r\n";
        QString why;
        if (!writeFileAtomically(folder + stationIniName, ini, &why,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            if (error)
                *error = QStringLiteral("Cannot write %1: %2").arg(folder + stationIniName, why);
            return {};
        }
    }

    auto store = userStore();
    store->setValue(programFolderKey, folder);
    store->sync();
    if (store->status() != QSettings::NoError) {
        // The folder serves this run all the same; the next start makes it again.
        const QString why =
            QStringLiteral("Cannot record the station folder in %1").arg(store->fileName());
        qCWarning(lcConfig).noquote() << why;
        if (error)
            *error = why;
    }
    return folder;
}

FileResult registerAddOn(const HostLocator &locator, const QString &executablePath)
{
    const QString folder = locator.findUIView32();
    if (folder.isEmpty())
        return {};
    // An existing registration is never rewritten, whoever wrote it.
    if (!findFileAnyCase(folder, xtrName).isEmpty())
        return {};

    const QByteArray lines = "UI-Guidepost\r\n\"" + QFile::encodeName(executablePath)
        + "\"\r\nTrue\r\nTrue\r\n";
    if (QString why; !writeFileAtomically(folder + xtrName, lines, &why))
        return FileResult::failure(
            QStringLiteral("The add-on could not register with the station: Cannot write %1: %2")
                .arg(folder + xtrName, why));
    return {};
}

FileResult loadUIView32Params(const QString &filename, QString &callsign, QString &lat,
                              QString &lon)
{
    QString path = filename;
    if (!QFileInfo(path).isFile()) {
        const QFileInfo info(filename);
        if (const QString found = findFileAnyCase(info.path(), info.fileName()); !found.isEmpty())
            path = found;
    }
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        return FileResult::failure(QStringLiteral("Cannot read the station settings %1: %2")
                                       .arg(filename, file.errorString()));
    parseUIView32Params(bytes, callsign, lat, lon);
    return {};
}

void parseUIView32Params(const QByteArray &bytes, QString &callsign, QString &lat, QString &lon)
{
    struct Key
    {
        QString text;
        QString *value;
    };
    const Key keys[] = {
        {QStringLiteral("CALLSIGN="), &callsign},
        {QStringLiteral("LATITUDE="), &lat},
        {QStringLiteral("LONGITUDE="), &lon},
    };
    QString section;
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        QString line = QString::fromLatin1(raw);
        line.replace(QLatin1Char('|'), QLatin1Char(','));
        if (line.size() > 1 && line.at(0) == QLatin1Char('['))
            section = trimSpaces(line);
        if (section != QLatin1String("[STATION]"))
            continue;
        // A key counts only where it opens the line, after leading blanks.
        qsizetype start = 0;
        while (start < line.size()
               && (line.at(start) == QLatin1Char(' ') || line.at(start) == QLatin1Char('\t')))
            ++start;
        const QStringView rest = QStringView(line).mid(start);
        for (const Key &key : keys) {
            if (rest.startsWith(key.text))
                *key.value = rest.mid(key.text.size()).toString();
        }
    }
}

} // namespace guidepost
