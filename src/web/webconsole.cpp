/*
 * Runs the web server on its own thread beside the station, and sets the console's password from
 * the command line. Starting opens the history and its recorder in the caller's thread, then
 * builds the server in the web's thread by a blocking call through inThread_, a plain object that
 * lives there. Stopping goes the other way: the server is deleted in its own thread, the thread
 * ends, and only then may the recorder and the history go, since the server was given both.
 */
#include "web/webconsole.h"

#include "core/guidepostcore.h"
#include "core/options.h"
#include "core/runtime.h"
#include "history/history.h"
#include "history/historyrecorder.h"
#include "station/common/stationsettings.h"
#include "station/station.h"
#include "web/webauth.h"
#include "web/webconnections.h"
#include "web/weblog.h"
#include "web/webserver.h"
#include "web/websettings.h"

#include <QDir>
#include <QLoggingCategory>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace guidepost {

WebConsole::WebConsole(QObject *parent)
    : QObject(parent)
{
}

WebConsole::~WebConsole()
{
    // The order matters: the server uses the recorder and the history, and the recorder was given
    // the history.
    stopServer();
    recorder_.reset();
    history_.reset();
}

// Settings that fail to load only fill error, and the start goes on with what stored holds. So
// true can come with a message, and callers must look at both.
bool WebConsole::start(Runtime &runtime, const QString &listenOverride, QString *error)
{
    GuidepostCore &core = runtime.core();
    StationSettings stored;
    QString why;
    if (!loadStationSettings(stationSettingsPath(runtime.hostFolder()), stored, &why) && error)
        *error = why;
    const HttpSettings &settings = stored.http;

    // The history is the console's: kept while the console is configured.
    // A station without one writes no database (a busy APRS-IS feed would
    // otherwise spend most of its time in it for nobody to read).
    const QString listen = listenOverride.isEmpty() ? settings.listen : listenOverride;
    // No address is not a failure: no history, recorder or thread is made, and those pointers stay
    // null.
    if (listen.isEmpty())
        return true;
    QHostAddress address;
    quint16 port = 0;
    if (!parseListenAddress(listen, address, port, &why)) {
        if (error)
            *error = QStringLiteral("The web console is off: %1").arg(why);
        return false;
    }
    history_ = std::make_unique<History>();
    history_->open(QDir(core.applicationDir).filePath(QStringLiteral("guidepost.db")),
                   settings.historyDays, settings.historyMegabytes);
    recorder_ = std::make_unique<HistoryRecorder>(runtime.station(), history_.get());
    recorder_->watchAddOn(core.host.mUIV.get());
    // Setup opens the station afresh, with new host objects: the history
    // listens to the new ones.
    connect(&runtime, &Runtime::stationRestarted, this, [this, &runtime] {
        // A start that failed at listening has reset the recorder, but this connection lives on.
        if (!recorder_)
            return;
        recorder_->watchStation(runtime.station());
        recorder_->watchAddOn(runtime.core().host.mUIV.get());
    });

    // WebConnections reads the limit once, in its constructor, so the limit has to be raised
    // before one is made.
    raiseDescriptorLimit();
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("web"));
    // Made without a parent, as Qt does not move an object that has one to another thread.
    inThread_ = new QObject;
    inThread_->moveToThread(thread_.get());
    thread_->start();
    // The server and its sockets are made in the web's thread, which waits
    // for nothing yet.
    QMetaObject::invokeMethod(
        inThread_,
        [&] {
            // The caller is blocked until this returns, so the locals captured by reference stay
            // alive, and server_ and port_ are set when it goes on.
            server_ = new WebServer(runtime, *recorder_, history_.get(), settings);
            port_ = server_->listen(address, port, &why);
        },
        Qt::BlockingQueuedConnection);
    // Port 0 means that listening failed. The server object exists all the same, so it is taken
    // down the usual way before the recorder and the history it was given.
    if (port_ == 0) {
        stopServer();
        recorder_.reset();
        history_.reset();
        if (error)
            *error = why;
        return false;
    }
    return true;
}

// Does nothing without a thread, so the destructor may call it after a failed start. It must not
// be called from the web's thread, where the blocking call would wait for itself.
void WebConsole::stopServer()
{
    if (!thread_)
        return;
    if (server_) {
        // Calls waiting for the station give up first: this thread waits now.
        server_->stop();
        // The server's sockets belong to the web's thread and have to be destroyed there.
        QMetaObject::invokeMethod(
            inThread_,
            [this] {
                delete server_;
                server_ = nullptr;
            },
            Qt::BlockingQueuedConnection);
    }
    QMetaObject::invokeMethod(inThread_, &QObject::deleteLater);
    thread_->quit();
    // Destroying a QThread that still runs ends the program, so the reset must follow the wait.
    thread_->wait();
    thread_.reset();
    inThread_ = nullptr;
}

void startWebConsole(WebConsole &console, Runtime &runtime)
{
    QString why;
    if (!console.start(runtime, runtime.options().http, &why) || !why.isEmpty())
        qCWarning(lcWeb).noquote() << why;
}

// The settings file is prepared before the prompt, so a folder or file that cannot be made is
// reported before a password is typed.
int handleSetWebPassword(const Options &options)
{
    if (!options.setWebPassword)
        return -1;
    HostLocator locator;
    locator.setOverride(options.hostDir);
    QString why;
    const QString hostFolder = locator.ensureHostFolder(&why);
    const QString path = stationSettingsPath(hostFolder);
    if (hostFolder.isEmpty() || !createStationSettings(path, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    return setWebPassword(path);
}

namespace {

// Prompts go to stderr and leave stdout free. Input that ends at once gives an empty string, which
// the caller's length check turns down.
QString readPassword(bool terminal, const char *prompt)
{
    std::string line;
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        termios old{};
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also drops unread typing, so keys pressed before the prompt do not slip into
        // the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::getline(std::cin, line);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        // With echo off the user's Enter does not show, so the line is ended here.
        std::fputs("\n", stderr);
    } else {
        std::getline(std::cin, line);
    }
    // A line piped from a file with CRLF ends would otherwise carry the carriage return into the
    // hash.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

} // namespace

int setWebPassword(const QString &stationSettingsFile)
{
    const bool terminal = isatty(STDIN_FILENO);
    const QString password = readPassword(terminal, "New web console password: ");
    // Only a terminal is asked twice; piped input is a single line.
    if (terminal && readPassword(true, "Again: ") != password) {
        std::fputs("The two passwords differ; nothing changed.\n", stderr);
        return 1;
    }
    // The size counts UTF-16 units, so a character outside the basic plane counts as two.
    if (password.size() < 8) {
        std::fputs("The password needs at least 8 characters; nothing changed.\n", stderr);
        return 1;
    }
    QString error;
    if (!storeWebPasswordHash(stationSettingsFile, hashWebPassword(password), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "The web console password is set in %s.\n",
                 qPrintable(stationSettingsFile));
    return 0;
}

} // namespace guidepost
