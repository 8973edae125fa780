/*
 * Builds the web console: the constructor sets up login, guard, station gate and route table, then
 * registers the routes, and listen() opens the socket afterwards. A request passes the guard in
 * WebRoutes, reaches its handler directly or through the gate, and gets the common headers on the
 * way out. The history has two handles, the station's own and a reading one for the pages. The
 * routes keep references to members and to what the caller passed in, so those must live as long
 * as the server.
 */
#include "web/webserver.h"

#include "core/runtime.h"
#include "history/history.h"
#include "web/webconnections.h"
#include "web/webheardapi.h"
#include "web/weblive.h"
#include "web/weblog.h"
#include "web/webloginapi.h"
#include "web/webmapapi.h"
#include "web/webmessageapi.h"
#include "web/webmetrics.h"
#include "web/webobjects.h"
#include "web/webobjectsapi.h"
#include "web/webroutes.h"
#include "web/websettings.h"
#include "web/websetupapi.h"
#include "web/webstatsapi.h"
#include "web/webstatus.h"
#include "web/webtrafficapi.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>

namespace guidepost {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

bool isLoopback(const QHostAddress &a)
{
    // ::ffff:127.0.0.1 is loopback as well.
    bool v4 = false;
    const quint32 ip = a.toIPv4Address(&v4);
    return a.isLoopback() || (v4 && (ip >> 24) == 127);
}

} // namespace

// The initializers depend on the order of the members in the class: auth_ and guard_ read
// settings_, which must already hold the moved-in value, and routes_ binds to server_, guard_ and
// gate_. The guard gets a set of local host names only with public pages; otherwise the set is
// empty.
WebServer::WebServer(Runtime &runtime, HistoryRecorder &recorder, History *history,
                     HttpSettings settings, QObject *parent)
    : QObject(parent)
    , runtime_(runtime)
    , core_(runtime.core())
    , recorder_(recorder)
    , history_(history)
    , settings_(std::move(settings))
    , auth_(settings_.passwordHash)
    , guard_(auth_, settings_.publicPages,
             settings_.publicPages ? WebGuard::localHosts(settings_.hosts) : QSet<QByteArray>())
    , objects_(std::make_unique<WebObjects>(core_))
    , server_(std::make_unique<QHttpServer>())
    , gate_(&runtime)
    , routes_(*server_, guard_, gate_)
    , started_(QDateTime::currentDateTimeUtc())
{
    // The pages read the history on a connection of their own, in this
    // thread: the station's writes never wait for them (nor for an upgrade).
    if (history_ && (history_->available() || history_->upgrading())) {
        reader_ = std::make_unique<History>();
        // Without a connection of its own the reader is dropped, and addRoutes falls back to the
        // station's history object.
        if (!reader_->openForReading(history_->path()))
            reader_.reset();
    }
    // Must come after the reader is settled, since the routes are handed the pointer chosen from
    // it.
    addRoutes();
}

WebServer::~WebServer()
{
    // Runs before the members are destroyed, so the gate is stopped while the routes and the
    // server still exist.
    gate_.stop();
}

void WebServer::stop()
{
    gate_.stop();
}

quint16 WebServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    // Checked before a socket exists, so a refused address is never opened, not even briefly.
    if (!isLoopback(address) && !auth_.hasPassword()) {
        if (error)
            *error = QStringLiteral("The web console does not listen on %1, which is not loopback, "
                                    "while no password is set: set one with "
                                    "guidepostd --set-web-password")
                         .arg(address.toString());
        return 0;
    }
    // Takes the limits as they are now, which is why setLimits() counts for the next listen() and
    // not for a socket already open.
    auto *tcp = new WebConnections(limits_, server_.get());
    if (!tcp->listen(address, port)) {
        if (error)
            *error = QStringLiteral("The web console cannot listen on %1:%2: %3")
                         .arg(address.toString())
                         .arg(port)
                         .arg(tcp->errorString());
        // The socket is deleted only after errorString() has been read for the message above. On
        // this path connections_ and inForce_ keep their former values.
        delete tcp;
        return 0;
    }
    server_->bind(tcp);
    connections_ = tcp;
    // An IPv6 address needs brackets to set its colons apart from the port's: ::1 with port 8073
    // reads [::1]:8073. The port is asked of the socket because with port 0 the system has chosen
    // it.
    inForce_ = QStringLiteral("%1:%2")
                   .arg(address.protocol() == QAbstractSocket::IPv6Protocol
                            ? u'[' + address.toString() + u']'
                            : address.toString())
                   .arg(tcp->serverPort());
    qCInfo(lcWeb).noquote() << QStringLiteral("Web console on http://%1/").arg(inForce_);
    return tcp->serverPort();
}

WebReadings WebServer::readings() const
{
    return {runtime_, recorder_, history_, started_};
}

QJsonObject WebServer::statusJson() const
{
    // The namespace is spelled out because the member of the same name would hide the free
    // function.
    return guidepost::statusJson(readings());
}

QByteArray WebServer::metricsText() const
{
    return guidepost::metricsText(readings());
}

// Called once, from the constructor and so before listen(): connections_ is still null here, and
// handlers that need it must look at it when they run.
void WebServer::addRoutes()
{
    QHttpServer &s = *server_;
    WebRoutes &routes = routes_;

    // The shell of the pages is open: it shows the login. So are the pages'
    // own files, each at a route of its own: nothing outside the program's
    // resources can be asked for.
    routes.open(QStringLiteral("/"), Method::Get, [](const QHttpServerRequest &r) {
        QFile f(QStringLiteral(":/web/index.html"));
        if (!f.open(QIODevice::ReadOnly))
            return QHttpServerResponse(Status::NotFound);
        // pageLanguage returns one of three fixed codes, so text from the request's header never
        // gets into the page.
        const QByteArray lang = pageLanguage(r.value("Accept-Language")).toLatin1();
        return QHttpServerResponse(
            "text/html; charset=utf-8",
            f.readAll().replace("<html lang=\"en\">", "<html lang=\"" + lang + "\">"));
    });
    QDirIterator files(QStringLiteral(":/web"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // Subfolders stay part of the route: a resource :/web/js/app.js has the name js/app.js and
        // is served at /static/js/app.js.
        const QString name = file.mid(QStringLiteral(":/web/").size());
        // The shell is served at "/" alone, where its language is filled in.
        if (name == QLatin1String("index.html"))
            continue;
        const QString suffix = QFileInfo(file).suffix();
        // The type must be right, because the nosniff header set below keeps browsers from
        // guessing: a script sent as text/plain would not run. A new kind of file needs its suffix
        // here, or it goes out as plain text.
        const QByteArray mime = suffix == QLatin1String("js")    ? "text/javascript; charset=utf-8"
                                : suffix == QLatin1String("css") ? "text/css; charset=utf-8"
                                : suffix == QLatin1String("png") ? "image/png"
                                : suffix == QLatin1String("svg") ? "image/svg+xml"
                                                                 : "text/plain; charset=utf-8";
        routes.open(QStringLiteral("/static/") + name, Method::Get,
                    [file, mime](const QHttpServerRequest &) {
                        QFile f(file);
                        if (!f.open(QIODevice::ReadOnly))
                            return QHttpServerResponse(Status::NotFound);
                        return QHttpServerResponse(mime, f.readAll());
                    });
    }

    // From here on reader is what the pages query: their own connection if it opened, otherwise
    // the station's history, which may be null.
    History *reader = reader_ ? reader_.get() : history_;
    addLoginRoutes(routes);
    addStatusRoutes(routes, readings());
    addMetricsRoutes(routes, readings());
    addTrafficRoutes(routes, recorder_, history_, reader);
    addStatisticsRoutes(routes, history_, reader);
    addStationStatisticsRoutes(routes, history_, reader);
    addObjectsRoutes(routes, core_, *objects_);
    // The map gets the template only if tileOrigin accepts it. Otherwise it gets an empty string,
    // so the page is not given tiles that the content security policy below would block.
    addMapRoutes(routes, runtime_, *objects_,
                 settings_.tiles.isEmpty() || tileOrigin(settings_.tiles, nullptr).isEmpty()
                     ? QString()
                     : settings_.tiles);
    live_ = std::make_unique<WebLive>(routes, recorder_);
    // The socket's peer address and port tell WebConnections which connection has become a
    // WebSocket. The QPointer is tested because it is null before listen() and after the listening
    // socket is gone.
    connect(live_.get(), &WebLive::upgraded, this, [this](const QHostAddress &peer, quint16 port) {
        if (connections_)
            connections_->upgraded(peer, port);
    });
    addSetupRoutes(routes, runtime_, settings_, inForce_);
    addHeardRoutes(routes, runtime_, history_, reader);
    addMessageRoutes(routes, runtime_, history_, reader, messagesSent_);

    // The map's tiles come from the one host TILES= names, if any.
    QString tileWhy;
    // The same check as for the map routes, this time with a place for the reason, so a bad
    // template is logged once.
    const QString tiles = settings_.tiles.isEmpty() ? QString()
                                                    : tileOrigin(settings_.tiles, &tileWhy);
    if (!tileWhy.isEmpty())
        qCWarning(lcWeb).noquote() << tileWhy;
    // Without tiles images come from the console itself and data: URLs; with tiles the one origin
    // is added after a space.
    const QByteArray imageSources
        = "img-src 'self' data:" + (tiles.isEmpty() ? QByteArray() : ' ' + tiles.toLatin1()) + "; ";

    // Set here and not in the handlers, so a new route gets these headers without asking for them.
    // The policy allows scripts and styles from the console's own files only, which means that
    // inline ones in the page do not work.
    s.afterRequest([imageSources](QHttpServerResponse &&resp) {
        resp.setHeader("X-Content-Type-Options", "nosniff");
        resp.setHeader("X-Frame-Options", "DENY");
        resp.setHeader("Referrer-Policy", "no-referrer");
        resp.setHeader("Cache-Control", "no-store");
        resp.setHeader("Content-Security-Policy",
                       "default-src 'self'; " + imageSources
                           + "style-src 'self'; script-src 'self'; connect-src 'self'; "
                             "frame-ancestors 'none'");
        return std::move(resp);
    });
    s.setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        responder.write(
            QJsonDocument(QJsonObject{{QStringLiteral("error"), QStringLiteral("Not found")}}),
            QHttpServerResponder::StatusCode::NotFound);
    });
}

} // namespace guidepost
