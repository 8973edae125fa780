#pragma once
// The web console and the history as both programs run them: the settings
// of [HTTP], the history database in the program folder, the recorder and
// the server, started after the information point is up. The server runs
// on a thread of its own: the station's event loop never waits for a page,
// a login or a read of the history.

#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace guidepost {

class History;
class HistoryRecorder;
class Runtime;
class WebServer;
struct Options;

class WebConsole : public QObject
{
    Q_OBJECT
public:
    WebConsole(QObject *parent = nullptr);
    ~WebConsole() override;

    // Starts the history (always) and the server when [HTTP] LISTEN= or
    // listenOverride names an address, for the runtime's information point;
    // both follow the station when it is opened afresh. A console that
    // cannot start is reported in error and the information point goes on;
    // false then.
    bool start(Runtime &runtime, const QString &listenOverride, QString *error);

    History *history() const { return history_.get(); }
    HistoryRecorder *recorder() const { return recorder_.get(); }
    // Lives in the web's thread: use it there (or before start returns).
    WebServer *server() const { return server_; }
    quint16 port() const { return port_; }

private:
    std::unique_ptr<History> history_;
    std::unique_ptr<HistoryRecorder> recorder_;
    void stopServer();

    std::unique_ptr<QThread> thread_;
    QObject *inThread_ = nullptr; // a context of the web's thread
    WebServer *server_ = nullptr;
    quint16 port_ = 0;
};

// Starts the console of a running information point with the command line's
// --http; a problem is logged and the point goes on.
void startWebConsole(WebConsole &console, Runtime &runtime);

// Acts on --set-web-password: returns the exit code, or -1 when not asked.
int handleSetWebPassword(const Options &options);

// --set-web-password: reads the password from the terminal without echo (or
// a line of stdin when it is not a terminal) and stores its hash in the
// station's settings. Returns the exit code.
int setWebPassword(const QString &stationSettingsFile);

} // namespace guidepost
