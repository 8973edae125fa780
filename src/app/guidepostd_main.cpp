// guidepostd: the information point without windows, for unattended
// stations. SIGTERM and SIGINT close it the way the host closing does;
// SIGHUP reads guidepost.ini and guidepost.obj again.

#include "core/corelog.h"
#include "core/guidepostcore.h"
#include "core/logprompter.h"
#include "core/options.h"
#include "core/runtime.h"
#include "core/servicenotifier.h"
#include "core/unixsignals.h"
#include "station/codec/aprs.h"
#include "station/common/stationsettings.h"
#include "station/ports/port.h"
#include "station/station.h"
#include "web/webconsole.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

using namespace guidepost;

namespace {

// Without windows there is no Setup: say once, at start, where the callsign
// is set. A port that reaches a network says it already, as its state.
void sayWhereTheCallsignIsSet(Runtime &runtime)
{
    Station &station = runtime.station();
    if (aprs::isValidCallsign(station.callsign()))
        return;
    for (StationPort *p : station.ports())
        if (p->reachesNetwork())
            return;
    qCWarning(lcCore).noquote()
        << QStringLiteral("The station callsign is %1: set CALLSIGN= in [STATION] of %2 (the "
                          "station) and CALLSIGN= in %3 (the information point), then restart")
               .arg(station.callsign(),
                    stationSettingsPath(runtime.core().hostLocator.findUIView32()),
                    settingsFilePath(runtime.core().applicationDir));
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parseOptions(argumentList(argc, argv),
                                         QStringLiteral("UI-Guidepost information point, without "
                                                        "windows."));
    if (const int code = handleEarlyOptions(options, "guidepostd"); code >= 0)
        return code;
    if (const int code = handleSetWebPassword(withServiceStationFolder(options)); code >= 0)
        return code;

    installLogFormat();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("guidepostd"));

    UnixSignals signalWatcher;
    ServiceNotifier notifier;
    Runtime runtime(options);
    LogPrompter prompter;

    QString error;
    if (!runtime.start(prompter, &error)) {
        std::fprintf(stderr, "guidepostd: %s\n", qPrintable(error));
        return 1;
    }
    notifier.ready(runtime.station());
    GuidepostCore &core = runtime.core();
    WebConsole console;
    startWebConsole(console, runtime);
    sayWhereTheCallsignIsSet(runtime);
    QObject::connect(&signalWatcher, &UnixSignals::terminationRequested, &core,
                     [&runtime, &notifier](int signalNumber) {
                         if (signalNumber == SIGHUP) {
                             notifier.reloading();
                             QString why;
                             if (!runtime.reload(&why))
                                 qCWarning(lcCore).noquote() << "Kept what was in use:" << why;
                             notifier.reloaded();
                             return;
                         }
                         // The road of the host closing, as at the end of a
                         // stdio port's input: copies the station still holds
                         // back go out before the withdrawals.
                         notifier.stopping();
                         runtime.station().flushHeldBack();
                         runtime.station().closeHost();
                     });
    QObject::connect(&core, &GuidepostCore::endRequested, &notifier, &ServiceNotifier::stopping);
    QObject::connect(&core, &GuidepostCore::endRequested, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    return app.exec();
}
