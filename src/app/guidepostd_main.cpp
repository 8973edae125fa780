// guidepostd: the information point without windows, for unattended
// stations. SIGTERM and SIGINT close it the way the host closing does.

#include "core/guidepostcore.h"
#include "core/logprompter.h"
#include "core/options.h"
#include "core/runtime.h"
#include "core/unixsignals.h"
#include "station/station.h"
#include "web/webconsole.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace guidepost;

int main(int argc, char **argv)
{
    const Options options = parseOptions(argumentList(argc, argv),
                                         QStringLiteral("UI-Guidepost information point, without "
                                                        "windows."));
    if (const int code = handleEarlyOptions(options, "guidepostd"); code >= 0)
        return code;
    if (const int code = handleSetWebPassword(options); code >= 0)
        return code;

    installLogFormat();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("guidepostd"));

    UnixSignals signalWatcher;
    Runtime runtime(options);
    LogPrompter prompter;

    QString error;
    if (!runtime.start(prompter, &error)) {
        std::fprintf(stderr, "guidepostd: %s\n", qPrintable(error));
        return 1;
    }
    GuidepostCore &core = runtime.core();
    WebConsole console;
    startWebConsole(console, runtime);
    // The road of the host closing, as at the end of a stdio port's input:
    // copies the station still holds back go out before the withdrawals.
    QObject::connect(&signalWatcher, &UnixSignals::terminationRequested, &core, [&runtime] {
        runtime.station().flushHeldBack();
        runtime.station().closeHost();
    });
    QObject::connect(&core, &GuidepostCore::endRequested, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    return app.exec();
}
