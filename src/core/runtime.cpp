#include "core/runtime.h"

#include "core/corelog.h"
#include "core/guidepostcore.h"
#include "station/common/stationsettings.h"
#include "station/station.h"
#include "station/stationmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace guidepost {

namespace {

ProgramFolder folderFor(const Options &options)
{
    if (options.dirGiven)
        return {options.applicationDir, {}, {}, QStringLiteral("--dir")};
    return chooseProgramFolder(options.executablePath, qEnvironmentVariable("STATE_DIRECTORY"));
}

Options withFolder(Options options, const ProgramFolder &folder)
{
    options.applicationDir = folder.folder;
    if (options.hostDir.isEmpty())
        options.hostDir = folder.stationFolder;
    return options;
}

} // namespace

Runtime::Runtime(Options options, QObject *parent)
    : QObject(parent)
    , folder_(folderFor(options))
    , options_(withFolder(std::move(options), folder_))
    , station_(std::make_unique<Station>())
    , core_(std::make_unique<GuidepostCore>(options_.applicationDir, options_.executablePath))
{
}

Runtime::~Runtime()
{
    // The core's host objects belong to the station: drop them first.
    core_.reset();
    station_.reset();
}

bool Runtime::start(Prompter &prompter, QString *error)
{
    const QString &dir = options_.applicationDir;
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Cannot create the program folder %1").arg(dir);
        return false;
    }
    if (!programLock_.lock(dir, QStringLiteral("guidepost.lock"), QStringLiteral("program folder"),
                           error))
        return false;
    QString why;
    takeOverFormerFiles(folder_.formerFolder, dir, &why);
    if (!why.isEmpty())
        qCWarning(lcCore).noquote() << why;

    // The service's station folder is made like the default one would be.
    if (!folder_.stationFolder.isEmpty() && options_.hostDir == folder_.stationFolder
        && !QDir().mkpath(folder_.stationFolder)) {
        if (error)
            *error
                = QStringLiteral("Cannot create the station folder %1").arg(folder_.stationFolder);
        return false;
    }
    core_->hostLocator.setOverride(options_.hostDir);
    why.clear();
    stationFolder_ = core_->hostLocator.ensureHostFolder(&why);
    if (stationFolder_.isEmpty()) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("No station folder could be found or made")
                                   : why;
        return false;
    }
    if (!stationLock_.lock(stationFolder_, QStringLiteral("station.lock"),
                           QStringLiteral("station folder"), error))
        return false;
    if (!station_->open(stationFolder_, options_.ports, &why)) {
        if (error)
            *error = QStringLiteral("The station could not start: %1").arg(why);
        return false;
    }
    qCInfo(lcCore).noquote() << "Program folder" << dir << QStringLiteral("(%1)").arg(folder_.why)
                             << "- station folder" << stationFolder_;
    core_->stationCallsign = station_->callsign();
    core_->stationLatitude = station_->settings().latitude;
    core_->stationLongitude = station_->settings().longitude;
    // The keys in use are those of the file the start reads, and those the
    // start itself writes into it (a first start's file, the station's
    // callsign and position): read before and after, as whoever writes the
    // file next may do so the moment the service object is out.
    noteSettingsRead();
    if (!core_->startUp(*station_, prompter, error))
        return false;
    noteSettingsRead(true);
    return true;
}

bool Runtime::restartStation(QString *error)
{
    const QString oldMap = station_->map() ? station_->map()->mapFile() : QString();
    // The station keeps its word across the restart: what it holds goes to
    // the next one, and under a new callsign the old one's objects go off
    // the air first.
    StationSettings next;
    QString unread;
    const QString nextCallsign = loadStationSettings(stationSettingsPath(stationFolder_), next,
                                                     &unread)
                                     ? next.callsign
                                     : station_->callsign();
    const std::shared_ptr<StationCarry> carry = station_->handOver(nextCallsign);
    // The host objects belong to the station: dropped before it goes, so
    // that the ports are closed before the new ones open.
    core_->host = HostObjects();
    station_.reset();
    station_ = std::make_unique<Station>();
    QString why;
    const bool opened = station_->open(stationFolder_, options_.ports, &why);
    if (!opened)
        qCWarning(lcCore).noquote() << "The station could not start again:" << why;
    if (opened)
        station_->takeOver(*carry);
    core_->createHostObjects(*station_);
    core_->stationCallsign = station_->callsign();
    Q_EMIT stationRestarted();
    if (!opened) {
        if (error)
            *error = QStringLiteral("The station could not start again: %1").arg(why);
        return false;
    }
    core_->service.sendServiceObject();
    if (station_->map()->mapFile() != oldMap)
        station_->mapChanged();
    return true;
}

namespace {

// The settings file's bytes; false with why when it cannot be read.
bool readSettingsBytes(const QString &path, QByteArray &bytes, QString *why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("Cannot read the settings file %1: %2").arg(path, f.errorString());
        return false;
    }
    bytes = f.readAll();
    return true;
}

} // namespace

void Runtime::noteSettingsRead(bool added)
{
    QByteArray bytes;
    QString why;
    const QString path = settingsFilePath(options_.applicationDir);
    if (!readSettingsBytes(path, bytes, &why))
        return;
    if (added) {
        for (const QString &key : settingsKeys(bytes)) {
            if (!settingsKeys_.contains(key))
                settingsKeys_ << key;
        }
        return;
    }
    if (const QString torn = tornSettings(bytes, path); !torn.isEmpty())
        qCWarning(lcCore).noquote() << torn + QStringLiteral("; its lines are used as they stand");
    settingsKeys_ = settingsKeys(bytes);
}

bool Runtime::reload(QString *error)
{
    QStringList kept;
    Settings fresh;
    const QString path = settingsFilePath(options_.applicationDir);
    QByteArray bytes;
    QString why;
    if (!readSettingsBytes(path, bytes, &why)) {
        kept << why + QLatin1Char('.');
    } else if (const QString torn = tornSettings(bytes, path, settingsKeys_); !torn.isEmpty()) {
        // A file caught in the middle of a copy, or cut by a full disk:
        // the settings in use stay, and nothing goes on the air.
        kept << torn + QStringLiteral(": the settings in use are kept.");
    } else {
        parseParams(bytes, fresh);
        settingsKeys_ = settingsKeys(bytes);
        const Settings &old = core_->settings;
        const bool serviceObjectChanged = fresh.INFO_OBJECT_CALL != old.INFO_OBJECT_CALL
                                          || fresh.INFO_OBJECT_TEXT != old.INFO_OBJECT_TEXT
                                          || fresh.GUIDEPOST_LAT != old.GUIDEPOST_LAT
                                          || fresh.GUIDEPOST_LON != old.GUIDEPOST_LON
                                          || fresh.CALLSIGN != old.CALLSIGN;
        core_->settings = fresh;
        if (serviceObjectChanged && !core_->ending() && core_->host.ready())
            core_->service.sendServiceObject();
    }

    QStringList warnings;
    ObjectStore reread;
    const int inUse = core_->store.count();
    why.clear();
    if (!reread.loadObjects(options_.applicationDir, &why, &warnings)) {
        kept << why;
    } else if (!reread.torn().isEmpty()) {
        kept << reread.torn() + QStringLiteral(": the %1 objects in use are kept.").arg(inUse);
        warnings.clear(); // the same, said once
    } else if (reread.count() == 0 && inUse > 0) {
        // An emptied store comes from the program itself only through a
        // save, which leaves the store in use empty too.
        kept << QStringLiteral("The object file %1 is %2 while %3 objects are in use: they are "
                               "kept (a start takes the file as it is).")
                    .arg(reread.objectFilePath(options_.applicationDir),
                         QFileInfo::exists(reread.objectFilePath(options_.applicationDir))
                             ? QStringLiteral("empty")
                             : QStringLiteral("missing"))
                    .arg(inUse);
    } else {
        reread.sortObjects();
        core_->store.takeOver(reread);
    }
    for (const QString &w : std::as_const(warnings))
        qCWarning(lcCore).noquote() << w;
    qCInfo(lcCore).noquote() << "Read" << path << "and" << core_->store.count() << "objects again";
    if (kept.isEmpty())
        return true;
    if (error)
        *error = kept.join(QLatin1Char(' '));
    return false;
}

void installLogFormat()
{
    if (qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN"))
        return;
    if (qEnvironmentVariableIsSet("JOURNAL_STREAM")) {
        qSetMessagePattern(
            QStringLiteral("<%{if-debug}7%{endif}%{if-info}6%{endif}%{if-warning}4%{endif}"
                           "%{if-critical}3%{endif}%{if-fatal}2%{endif}>%{category}: %{message}"));
    } else {
        qSetMessagePattern(
            QStringLiteral("%{time yyyy-MM-ddTHH:mm:ss.zzz} %{if-warning}warning %{endif}"
                           "%{if-critical}error %{endif}%{category}: %{message}"));
    }
}

} // namespace guidepost
