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
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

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

const char noDisplayMessage[] = "guidepost: no display to show the windows on (neither DISPLAY "
                                "nor WAYLAND_DISPLAY names one that answers); run guidepostd for "
                                "the information point without windows\n";

// While the application object opens the display: a display that is named
// but does not answer makes Qt give up with a fatal message and an abort,
// after warnings and advice meant for a broken installation. Those are held
// back, and the fatal one becomes the one line that no display gives; once
// the display is open, what was held back goes to the log as usual.
class DisplayOpening
{
public:
    DisplayOpening() { previous_ = qInstallMessageHandler(&DisplayOpening::hold); }
    ~DisplayOpening()
    {
        qInstallMessageHandler(previous_);
        for (const Held &h : held_)
            previous_(h.type, QMessageLogContext(), h.text);
        held_.clear();
    }
    DisplayOpening(const DisplayOpening &) = delete;
    DisplayOpening &operator=(const DisplayOpening &) = delete;

private:
    struct Held
    {
        QtMsgType type;
        QString text;
    };
    static void hold(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtFatalMsg) {
            std::fputs(noDisplayMessage, stderr);
            std::_Exit(1);
        }
        held_.push_back({type, text});
    }
    static inline QtMessageHandler previous_ = nullptr;
    static inline std::vector<Held> held_;
};

} // namespace

int main(int argc, char **argv)
{
    const Options options = parseOptions(argumentList(argc, argv),
                                         QStringLiteral("UI-Guidepost information point."));
    if (const int code = handleEarlyOptions(options, "guidepost"); code >= 0)
        return code;
    if (const int code = handleSetWebPassword(withServiceStationFolder(options)); code >= 0)
        return code;

    // Without a display Qt would abort with its own advice; say what to use.
    if (!displayUsable(argc, argv)) {
        std::fputs(noDisplayMessage, stderr);
        return 1;
    }

    installLogFormat();
    std::optional<DisplayOpening> opening(std::in_place);
    QApplication app(argc, argv);
    opening.reset();
    QApplication::setApplicationName(QStringLiteral("UI-Guidepost"));
    QApplication::setQuitOnLastWindowClosed(false);
    installTranslations(app);

    UnixSignals signalWatcher;
    Runtime runtime(options);
    DialogPrompter prompter;

    // Until the main window is up, SIGTERM ends the start where it stands,
    // also while a message box or dialog waits for an answer: exit() ends
    // every event loop running, and any opened after returns at once.
    bool terminated = false;
    bool windowUp = false;
    QObject::connect(&signalWatcher, &UnixSignals::terminationRequested, &app, [&] {
        if (windowUp)
            return;
        terminated = true;
        QCoreApplication::exit(1);
    });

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
    // The start is done: the ending takes the road of closing the window,
    // the service object's withdrawal included.
    auto endedDuringStart = [&] {
        if (!terminated)
            return false;
        core.closeWindow();
        return true;
    };
    if (endedDuringStart())
        return 0;
    WebConsole console;
    startWebConsole(console, runtime);
    QObject::connect(&core, &GuidepostCore::endRequested, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);

    // A new operator is asked for the callsign before anything else.
    runFirstStart(runtime, core, prompter);
    if (endedDuringStart())
        return 0;

    MainWindow form(core, prompter);
    prompter.setParent(&form);
    setUpWindows(form, runtime, traffic.release());

    // The session ending or SIGTERM closes the window, withdrawals included.
    QObject::connect(&signalWatcher, &UnixSignals::terminationRequested, &form, &MainWindow::close);
    windowUp = true;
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
