// guidepost: the information point with its windows.

#include "core/guidepostcore.h"
#include "core/options.h"
#include "core/runtime.h"
#include "core/unixsignals.h"
#include "gui/dialogprompter.h"
#include "gui/mainwindow.h"
#include "gui/stationsetup.h"
#include "gui/trafficwindow.h"
#include "gui/translations.h"
#include "gui/windowsetup.h"
#include "web/webconsole.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>
#include <memory>

using namespace guidepost;

namespace {

// True when Qt can open a window: an X or Wayland display, or a platform
// that needs none (offscreen, minimal, vnc) named in QT_QPA_PLATFORM or on
// the command line.
bool displayUsable(int argc, char **argv)
{
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0)
            platform = argv[i + 1];
    platform = platform.split(':').first();
    for (const char *headless : {"offscreen", "minimal", "vnc"})
        if (platform == headless)
            return true;
    if (platform == "xcb")
        return !qEnvironmentVariableIsEmpty("DISPLAY");
    if (platform.startsWith("wayland"))
        return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parseOptions(argumentList(argc, argv),
                                         QStringLiteral("UI-Guidepost information point."));
    if (const int code = handleEarlyOptions(options, "guidepost"); code >= 0)
        return code;
    if (const int code = handleSetWebPassword(options); code >= 0)
        return code;

    // Without a display Qt would abort with its own advice; say what to use.
    if (!displayUsable(argc, argv)) {
        std::fprintf(stderr, "guidepost: no display to show the windows on (neither DISPLAY nor "
                             "WAYLAND_DISPLAY is set); run guidepostd for the information point "
                             "without windows\n");
        return 1;
    }

    installLogFormat();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("UI-Guidepost"));
    QApplication::setQuitOnLastWindowClosed(false);
    installTranslations(app);

    UnixSignals signalWatcher;
    Runtime runtime(options);
    DialogPrompter prompter;

    // Made before the station opens, so that it holds the start-up
    // transmission too; the main window takes it over below.
    auto traffic = std::make_unique<TrafficWindow>(runtime.station());
    QObject::connect(&runtime, &Runtime::stationRestarted, traffic.get(),
                     [&runtime, w = traffic.get()] { w->setStation(runtime.station()); });

    QString error;
    if (!runtime.start(prompter, &error)) {
        std::fprintf(stderr, "guidepost: %s\n", qPrintable(error));
        prompter.tell(error);
        return 1;
    }
    GuidepostCore &core = runtime.core();
    WebConsole console;
    startWebConsole(console, runtime);
    QObject::connect(&core, &GuidepostCore::endRequested, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);

    // A new operator is asked for the callsign before anything else.
    runFirstStart(runtime, core, prompter);

    MainWindow form(core, prompter);
    prompter.setParent(&form);
    setUpWindows(form, runtime, traffic.release());

    // The session ending or SIGTERM closes the window, withdrawals included.
    QObject::connect(&signalWatcher, &UnixSignals::terminationRequested, &form, &MainWindow::close);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager &) { form.close(); });

    // Without a window manager (a bare X server) maximizing does nothing, so
    // the window first takes the whole screen by itself.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        form.setGeometry(screen->availableGeometry());
    form.showMaximized();
    form.activateWindow();
    return app.exec();
}
