// guidepost: the information point with its windows.

#include "gui/dialogprompter.h"
#include "gui/form1.h"
#include "core/guidepostcore.h"
#include "core/options.h"
#include "core/runtime.h"
#include "core/unixsignals.h"
#include "gui/windowsetup.h"
#include "web/webconsole.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>

using namespace guidepost;

int main(int argc, char **argv)
{
    const Options options = parseOptions(argumentList(argc, argv),
                                         QStringLiteral("UI-Guidepost information point."));
    if (const int code = handleEarlyOptions(options, "guidepost"); code >= 0)
        return code;
    if (const int code = handleSetWebPassword(options); code >= 0)
        return code;

    installLogFormat();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("UI-Guidepost"));
    QApplication::setQuitOnLastWindowClosed(false);

    UnixSignals signalWatcher;
    Runtime runtime(options);
    DialogPrompter prompter;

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

    Form1 form(core, prompter);
    prompter.setParent(&form);
    setUpWindows(form, runtime);

    // The session ending or SIGTERM closes the window, withdrawals included.
    QObject::connect(&signalWatcher, &UnixSignals::terminationRequested, &form, &Form1::close);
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
