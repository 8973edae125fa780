#pragma once
// The web console: an HTTP server (Qt HttpServer) on a listening socket that
// bounds connections and requests (WebConnections), with the route table of the console's pages
// (each area's handlers are in a web*api, webstatus, webmetrics or weblive file), their shell and
// the headers of every answer; logins, sessions and CSRF tokens (WebGuard) guard it.

#include "web/webauth.h"
#include "web/webconnections.h"
#include "web/webguard.h"
#include "web/webroutes.h"
#include "web/websettings.h"
#include "web/webstationgate.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QPointer>

#include <memory>

class QHttpServer;
class QJsonObject;

namespace guidepost {

class GuidepostCore;
class History;
class HistoryRecorder;
class Runtime;
class WebLive;
class WebObjects;
struct WebReadings;

class WebServer : public QObject
{
    Q_OBJECT
public:
    // The largest bodies taken, as WebGuard refuses them.
    static constexpr qsizetype maxBody = WebGuard::maxBody;
    static constexpr qsizetype maxUpload = WebGuard::maxUpload;

    // The station is the runtime's current one: Setup may open it afresh.
    WebServer(Runtime &runtime, HistoryRecorder &recorder, History *history, HttpSettings settings,
              QObject *parent = nullptr);
    ~WebServer() override;

    // Listens on address:port (port 0: any free port). Refuses an address
    // other than loopback while no password is set. Returns the port, or 0
    // with error set.
    quint16 listen(const QHostAddress &address, quint16 port, QString *error);

    WebAuth &auth() { return auth_; }
    // Calls waiting for the station give up, and later ones are refused: the
    // station's thread is about to wait for the web's.
    void stop();
    // The bounds of the next listen().
    void setLimits(const WebLimits &limits) { limits_ = limits; }

    // The texts of the endpoints, public for the benchmarks.
    QByteArray metricsText() const;
    QJsonObject statusJson() const;

private:
    void addRoutes();
    WebReadings readings() const;

    Runtime &runtime_;
    GuidepostCore &core_;
    HistoryRecorder &recorder_;
    History *history_;
    HttpSettings settings_;
    WebAuth auth_;
    WebGuard guard_;
    std::unique_ptr<WebObjects> objects_;
    std::unique_ptr<QHttpServer> server_;
    WebStationGate gate_;
    WebRoutes routes_;
    std::unique_ptr<History> reader_;
    WebLimits limits_;
    QPointer<WebConnections> connections_;
    std::unique_ptr<WebLive> live_;
    QAtomicInteger<quint64> messagesSent_ = 0;
    QDateTime started_;
    QString inForce_; // address:port listened on
};

} // namespace guidepost
