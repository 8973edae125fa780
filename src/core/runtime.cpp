#include "core/runtime.h"

#include "core/guidepostcore.h"
#include "core/shelllog.h"
#include "station/station.h"
#include "station/stationmap.h"

#include <QDir>

namespace guidepost {

Runtime::Runtime(Options options, QObject *parent)
    : QObject(parent)
    , options_(std::move(options))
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
    if (!QDir().mkpath(options_.applicationDir)) {
        if (error)
            *error = QStringLiteral("Cannot create the program folder %1").arg(options_.applicationDir);
        return false;
    }
    core_->hostLocator.setOverride(options_.hostDir);
    QString why;
    const QString hostFolder = core_->hostLocator.ensureHostFolder(&why);
    if (hostFolder.isEmpty()) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("No station folder could be found or made")
                                   : why;
        return false;
    }
    hostFolder_ = hostFolder;
    if (!station_->open(hostFolder, options_.ports, &why)) {
        if (error)
            *error = QStringLiteral("The station could not start: %1").arg(why);
        return false;
    }
    core_->stationCallsign = station_->callsign();
    qCInfo(lcShell).noquote() << "Program folder" << options_.applicationDir << "- station folder"
                              << hostFolder;
    return core_->startUp(*station_, prompter, error);
}

bool Runtime::restartStation(QString *error)
{
    const QString oldMap = station_->map() ? station_->map()->mapFile() : QString();
    // The host objects belong to the station: dropped before it goes, so
    // that the ports are closed before the new ones open.
    core_->host = HostObjects();
    station_.reset();
    station_ = std::make_unique<Station>();
    QString why;
    const bool opened = station_->open(hostFolder_, options_.ports, &why);
    if (!opened)
        qCWarning(lcShell).noquote() << "The station could not start again:" << why;
    core_->createHostObjects(*station_);
    Q_EMIT stationRestarted();
    if (!opened) {
        if (error)
            *error = QStringLiteral("The station could not start again: %1").arg(why);
        return false;
    }
    core_->service.sendServiceObject();
    if (core_->host.mUivMap && station_->map()->mapFile() != oldMap)
        Q_EMIT core_->host.mUivMap->MapHasChanged();
    return true;
}

void installLogFormat()
{
    if (qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN"))
        return;
    if (qEnvironmentVariableIsSet("JOURNAL_STREAM")) {
        qSetMessagePattern(QStringLiteral(
            "<%{if-debug}7%{endif}%{if-info}6%{endif}%{if-warning}4%{endif}"
            "%{if-critical}3%{endif}%{if-fatal}2%{endif}>%{category}: %{message}"));
    } else {
        qSetMessagePattern(QStringLiteral(
            "%{time yyyy-MM-ddTHH:mm:ss.zzz} %{if-warning}warning %{endif}"
            "%{if-critical}error %{endif}%{category}: %{message}"));
    }
}

} // namespace guidepost
