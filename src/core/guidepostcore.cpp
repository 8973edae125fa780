/*
 * Runs the information point from start-up to its end: three minute timers and the host's events
 * are passed on to service, which is built over the settings, store and host references kept here.
 * startUp goes from the settings file through registration, loading, identity and objects to the
 * host objects, and the later steps build on what the earlier ones filled. The endings meet in
 * beginEnd, whose ending_ flag then silences ticks, host events and the setters that transmit.
 * Setters change the settings in memory; changeConfig writes the file.
 */
#include "core/guidepostcore.h"

#include "base/prompter.h"
#include "base/text.h"
#include "core/corelog.h"
#include "service/airtext.h"
#include "station/codec/aprs.h"

namespace guidepost {

namespace {
// In milliseconds: one tick a minute, so that the minutes of a withdrawal can be counted in ticks.
constexpr int timerInterval = 60000;
}

// Members are built in the order the header declares them, so settings, store and host must stay
// declared before service, which is handed them here.
GuidepostCore::GuidepostCore(const QString &programFolder, const QString &executable,
                             QObject *parent)
    : QObject(parent)
    , applicationDir(programFolder)
    , executablePath(executable)
    , service(settings, store, host)
{
    for (QTimer *t : {&Timer2, &Timer3, &Timer4}) {
        t->setInterval(timerInterval);
        // A coarse timer may be off by up to 5%, here 3 seconds in a minute, which lets the system
        // group its wake-ups.
        t->setTimerType(Qt::CoarseTimer);
    }
    connect(&Timer2, &QTimer::timeout, this, [this] {
        if (!ending_)
            service.timer2Tick();
    });
    connect(&Timer3, &QTimer::timeout, this, [this] {
        if (!ending_)
            service.timer3Tick();
    });
    connect(&Timer4, &QTimer::timeout, this, [this] {
        if (!ending_)
            service.timer4Tick();
    });
}

GuidepostCore::~GuidepostCore() = default;

// Only a failure to write or read the settings file ends this with false; a failed registration or
// object load is told to prompter and the start goes on.
bool GuidepostCore::startUp(HostFactory &factory, Prompter &prompter, QString *error)
{
    // The timers run from the moment the window is loaded.
    Timer2.start();
    Timer3.start();
    Timer4.start();

    if (!settingsFilePresent(applicationDir)) {
        if (const FileResult r = writeDefaultSettings(applicationDir); !r) {
            if (error)
                *error = r.error;
            return false;
        }
        // One callsign for a new operator: the station's, when it has one.
        if (aprs::isValidCallsign(stationCallsign)) {
            // This reaches the file only; loadParams below brings the callsign into settings.
            if (const FileResult r = changeConfig(QStringLiteral("CALLSIGN="), stationCallsign,
                                                  true);
                !r) {
                if (error)
                    *error = r.error;
                return false;
            }
        }
    }
    // On every start, so that a registration lost to a crash, a full disk or
    // a moved program is made good.
    if (const FileResult r = registerAddOn(hostLocator, executablePath); !r) {
        // The add-on works without being registered; say so and go on.
        qCWarning(lcCore).noquote() << r.error;
        prompter.tell(r.error);
    }

    // With withdrawalCount at 0 the withdrawal list counts as empty, whatever its entries hold.
    service.withdrawalCount = 0;
    service.serviceObjectCountdown = 0;

    // Comes after the default file and the station's callsign are written, so that a first start
    // reads both back.
    if (const FileResult r = loadParams(applicationDir, settings); !r) {
        if (error)
            *error = r.error;
        return false;
    }

    // Needs the loaded settings, and comes before sendServiceObject so that the first service
    // object already finds the adopted values.
    if (!adoptStationIdentity(error))
        return false;

    QStringList warnings;
    // Told once: the daemon's prompter writes to the log, the windows' one
    // shows a message box.
    if (QString why; !store.loadObjects(applicationDir, &why, &warnings)) {
        // The store stays empty and the file is never overwritten this run.
        prompter.tell(why);
    }
    warnings << airNameClashes(store);
    for (const QString &w : std::as_const(warnings))
        prompter.tell(w);
    store.sortObjects();

    // Host events can arrive from here on, so settings and store must be filled by now.
    createHostObjects(factory);
    service.sendServiceObject();
    return true;
}

// Each value goes to the file first and into settings second, so settings never takes on a station
// value that could not be written.
bool GuidepostCore::adoptStationIdentity(QString *error)
{
    // error may be null; the false return is then the only sign of the failure.
    auto write = [&](const char *key, const QString &value) {
        const FileResult r = changeConfig(QString::fromLatin1(key), value, true);
        if (!r && error)
            *error = r.error;
        return bool(r);
    };
    const QString own = trimSpaces(settings.CALLSIGN);
    // Tested in capitals, so that a callsign typed in small letters is not taken for an invalid
    // one. Without a valid station callsign the add-on keeps its own.
    if (!aprs::isValidCallsign(own.toUpper()) && aprs::isValidCallsign(stationCallsign)) {
        if (!write("CALLSIGN=", stationCallsign))
            return false;
        qCInfo(lcCore).noquote() << QStringLiteral(
                                        "The add-on's callsign \"%1\" is none: it takes the "
                                        "station's, %2 (written to %3)")
                                        .arg(own, stationCallsign,
                                             settingsFilePath(applicationDir));
        setCALLSIGN(stationCallsign);
    }
    // The service object is never sent off the coast of Africa by default.
    const auto lat = aprs::parseLatitude(settings.GUIDEPOST_LAT);
    const auto lon = aprs::parseLongitude(settings.GUIDEPOST_LON);
    // A coordinate that cannot be parsed counts as 0. Both must be 0 to be the default: latitude 0
    // with longitude 10 is kept as a real place on the equator.
    const bool defaultPosition = lat.value_or(0.0) == 0.0 && lon.value_or(0.0) == 0.0;
    const auto stationLat = aprs::parseLatitude(stationLatitude);
    const auto stationLon = aprs::parseLongitude(stationLongitude);
    // A station that is itself at 0/0 is passed over; otherwise the default would be replaced by
    // itself and written again on every start.
    if (defaultPosition && stationLat && stationLon && (*stationLat != 0.0 || *stationLon != 0.0)) {
        if (!write("GUIDEPOST_LAT=", stationLatitude) || !write("GUIDEPOST_LON=", stationLongitude))
            return false;
        // Put in capitals here because settings is filled directly, without reading the file
        // again.
        settings.GUIDEPOST_LAT = stationLatitude.toUpper();
        settings.GUIDEPOST_LON = stationLongitude.toUpper();
        qCInfo(lcCore).noquote()
            << QStringLiteral("The service object's position is the default: it takes the "
                              "station's, %1 %2 (written to %3)")
                   .arg(stationLatitude, stationLongitude, settingsFilePath(applicationDir));
    }
    return true;
}

void GuidepostCore::createHostObjects(HostFactory &factory)
{
    host.mUIV = factory.newAddOn();
    connect(host.mUIV.get(), &UivAddOn::DataAvailable, this, [this] {
        if (!ending_)
            service.mUIV_DataAvailable();
    });
    connect(host.mUIV.get(), &UivAddOn::UIView32IsClosing, this, &GuidepostCore::hostClosing);
    // Direct, because the arguments are references through which the handler can answer the
    // emitter: it has to run before the emit returns. While ending, they stay as the host passed
    // them.
    connect(
        host.mUIV.get(), &UivAddOn::NotifyRemoteCommand, this,
        [this](QString &cs, QString &eff, QString &ret, qint16 &port, QString &type, QString &text,
               bool &done) {
            if (!ending_)
                service.mUIV_NotifyRemoteCommand(cs, eff, ret, port, type, text, done);
        },
        Qt::DirectConnection);

    host.mUivMap = host.mUIV->GetMap();
    if (host.mUivMap)
        connect(host.mUivMap, &UivMap::MapHasChanged, this, &GuidepostCore::mapHasChanged);

    // A second add-on object from the same factory; its signals are not connected here, so events
    // reach service through mUIV alone.
    host.mUivPlot = factory.newAddOn();
    host.mUivObject = factory.newObject();
    host.mUivObject->setFlagB(true);
}

// The withdrawal needs the host references and runs before ending_ is set. Once the flag is set a
// further call returns at once, so a window closed after the host has gone neither withdraws nor
// emits again.
void GuidepostCore::beginEnd(bool withdraw)
{
    if (ending_)
        return;
    if (withdraw && host.ready())
        service.withdrawAllObjects();
    ending_ = true;
    Timer2.stop();
    Timer3.stop();
    Timer4.stop();
    Q_EMIT endRequested(0);
}

void GuidepostCore::closeWindow()
{
    beginEnd(true);
}

void GuidepostCore::hostClosing()
{
    beginEnd(true);
}

void GuidepostCore::exitNow()
{
    beginEnd(false);
}

void GuidepostCore::setCALLSIGN(const QString &inCallsign)
{
    settings.CALLSIGN = inCallsign;
}

void GuidepostCore::setDEFAULT_PATH(const QString &path)
{
    settings.DEFAULT_PATH = path;
}

void GuidepostCore::setBROADCAST_ENABLED(const QString &inBroadcastEnabled)
{
    settings.BROADCAST_ENABLED = inBroadcastEnabled;
}

// Stored without transmitting. Set a new position before the object's name or text, so that the
// service object those setters send finds it in settings.
void GuidepostCore::setGUIDEPOST_LAT(const QString &inGUIDEPOST_LAT)
{
    settings.GUIDEPOST_LAT = inGUIDEPOST_LAT;
}

void GuidepostCore::setGUIDEPOST_LON(const QString &inGUIDEPOST_LON)
{
    settings.GUIDEPOST_LON = inGUIDEPOST_LON;
}

// The name is stored even while ending or without a ready host; only the transmission is then left
// out. Changing name and text together sends the service object twice, once from each setter.
void GuidepostCore::setGUIDEPOST_CALLSIGN(const QString &inGUIDEPOST_CALLSIGN)
{
    settings.INFO_OBJECT_CALL = inGUIDEPOST_CALLSIGN;
    if (!ending_ && host.ready())
        service.sendServiceObject();
}

void GuidepostCore::setGUIDEPOST_TEXT(const QString &objectText)
{
    settings.INFO_OBJECT_TEXT = objectText;
    if (!ending_ && host.ready())
        service.sendServiceObject();
}

FileResult GuidepostCore::changeConfig(const QString &key, const QString &value, bool upCase)
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return guidepost::changeConfig(applicationDir, key, value, upCase);
}

// The last minute runs out at the next tick and each minute before it adds one interval. With 20
// seconds to the next tick and minutesLeft 3, due is 20 + 2 * 60 = 140 seconds after now. Entries
// with no minutes left are skipped.
QList<GuidepostCore::PendingWithdrawal>
GuidepostCore::pendingWithdrawals(const QDateTime &now) const
{
    // A stopped timer reports -1 as its remaining time, so 0 is used instead.
    const qint64 nextTick = Timer3.isActive() ? Timer3.remainingTime() : 0;
    const qint64 tickMs = Timer3.interval();
    QList<PendingWithdrawal> out;
    // The second bound keeps the index within the list's capacity, whatever the count says.
    for (int i = 0; i < service.withdrawalCount && i < InfoService::capacity; ++i) {
        const WithdrawalEntry &e = service.withdrawalList[std::size_t(i)];
        if (e.minutesLeft > 0)
            out.append({e.name, now.addMSecs(nextTick + (e.minutesLeft - 1) * tickMs)});
    }
    return out;
}

bool GuidepostCore::saveObjects(Prompter &prompter)
{
    QString why;
    if (!store.saveObjects(applicationDir, &why)) {
        qCWarning(lcCore).noquote() << why;
        prompter.tell(why);
        return false;
    }
    return true;
}

} // namespace guidepost
