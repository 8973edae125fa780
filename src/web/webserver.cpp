#include "web/webserver.h"

#include "core/runtime.h"
#include "web/webheardapi.h"
#include "web/weblive.h"
#include "web/weblog.h"
#include "web/webloginapi.h"
#include "web/webmapapi.h"
#include "web/webmessageapi.h"
#include "web/webmetrics.h"
#include "web/webobjects.h"
#include "web/webobjectsapi.h"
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
#include <QTcpServer>
#include <QTcpSocket>

namespace guidepost {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// A connection that sends more than this between two answers is cut: Qt
// HttpServer keeps a whole request in memory before it hands it over.
constexpr qint64 maxBytesPerRequest = WebServer::maxUpload + 64 * 1024;

class BoundedTcpServer : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        auto received = std::make_shared<qint64>(0);
        // Connected before the HTTP server's own handler, so it runs first
        // and sees what arrived before the server reads it.
        connect(socket, &QTcpSocket::readyRead, socket, [socket, received] {
            *received += socket->bytesAvailable();
            if (*received > maxBytesPerRequest) {
                qCWarning(lcWeb) << "Request from" << socket->peerAddress().toString()
                                 << "too large: connection closed";
                socket->abort();
            }
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, [received](qint64) { *received = 0; });
        addPendingConnection(socket);
    }
};

bool isLoopback(const QHostAddress &a)
{
    return a.isLoopback();
}

} // namespace

WebServer::WebServer(Runtime &runtime, HistoryRecorder &recorder, History *history,
                     HttpSettings settings, QObject *parent)
    : QObject(parent)
    , runtime_(runtime)
    , core_(runtime.core())
    , recorder_(recorder)
    , history_(history)
    , settings_(std::move(settings))
    , auth_(settings_.passwordHash)
    , guard_(auth_, settings_.publicPages)
    , objects_(std::make_unique<WebObjects>(core_))
    , server_(std::make_unique<QHttpServer>())
    , started_(QDateTime::currentDateTimeUtc())
{
    addRoutes();
}

WebServer::~WebServer() = default;

quint16 WebServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (!isLoopback(address) && !auth_.hasPassword()) {
        if (error)
            *error = QStringLiteral("The web console does not listen on %1, which is not loopback, "
                                    "while no password is set: set one with "
                                    "guidepostd --set-web-password")
                         .arg(address.toString());
        return 0;
    }
    auto *tcp = new BoundedTcpServer(server_.get());
    if (!tcp->listen(address, port)) {
        if (error)
            *error = QStringLiteral("The web console cannot listen on %1:%2: %3")
                         .arg(address.toString())
                         .arg(port)
                         .arg(tcp->errorString());
        delete tcp;
        return 0;
    }
    server_->bind(tcp);
    qCInfo(lcWeb).noquote() << QStringLiteral("Web console on http://%1:%2/")
                                   .arg(address.protocol() == QAbstractSocket::IPv6Protocol
                                            ? u'[' + address.toString() + u']'
                                            : address.toString())
                                   .arg(tcp->serverPort());
    return tcp->serverPort();
}

WebReadings WebServer::readings() const
{
    return {runtime_, recorder_, history_, started_};
}

QJsonObject WebServer::statusJson() const
{
    return guidepost::statusJson(readings());
}

QByteArray WebServer::metricsText() const
{
    return guidepost::metricsText(readings());
}

void WebServer::addRoutes()
{
    QHttpServer &s = *server_;

    // The pages' own files, each at a route of its own: nothing outside the
    // program's resources can be asked for.
    s.route(QStringLiteral("/"), Method::Get, [](const QHttpServerRequest &r) {
        QFile f(QStringLiteral(":/web/index.html"));
        if (!f.open(QIODevice::ReadOnly))
            return QHttpServerResponse(Status::NotFound);
        const QByteArray lang = pageLanguage(r.value("Accept-Language")).toLatin1();
        return QHttpServerResponse(
            "text/html; charset=utf-8",
            f.readAll().replace("<html lang=\"en\">", "<html lang=\"" + lang + "\">"));
    });
    QDirIterator files(QStringLiteral(":/web"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString name = file.mid(QStringLiteral(":/web/").size());
        if (name == QLatin1String("index.html"))
            continue;
        const QString suffix = QFileInfo(file).suffix();
        const QByteArray mime = suffix == QLatin1String("js")    ? "text/javascript; charset=utf-8"
                                : suffix == QLatin1String("css") ? "text/css; charset=utf-8"
                                : suffix == QLatin1String("png") ? "image/png"
                                : suffix == QLatin1String("svg") ? "image/svg+xml"
                                                                 : "text/plain; charset=utf-8";
        s.route(QStringLiteral("/static/") + name, Method::Get, [file, mime] {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                return QHttpServerResponse(Status::NotFound);
            return QHttpServerResponse(mime, f.readAll());
        });
    }

    addLoginRoutes(s, guard_);
    addStatusRoutes(s, guard_, readings());
    addMetricsRoutes(s, guard_, readings());
    addTrafficRoutes(s, guard_, recorder_, history_);
    addStatisticsRoutes(s, guard_, history_);
    addStationStatisticsRoutes(s, guard_, history_);
    addObjectsRoutes(s, guard_, core_, *objects_);
    addMapRoutes(s, guard_, runtime_, *objects_,
                 settings_.tiles.isEmpty() || tileOrigin(settings_.tiles, nullptr).isEmpty()
                     ? QString()
                     : settings_.tiles);
    live_ = std::make_unique<WebLive>(s, guard_, recorder_);
    addSetupRoutes(s, guard_, runtime_, settings_);
    heardChannels_ = std::make_unique<HeardChannels>(runtime_);
    addHeardRoutes(s, guard_, runtime_, history_, *heardChannels_);
    addMessageRoutes(s, guard_, runtime_, history_, messagesSent_);

    // The map's tiles come from the one host TILES= names, if any.
    QString tileWhy;
    const QString tiles = settings_.tiles.isEmpty() ? QString()
                                                    : tileOrigin(settings_.tiles, &tileWhy);
    if (!tileWhy.isEmpty())
        qCWarning(lcWeb).noquote() << tileWhy;
    const QByteArray imageSources
        = "img-src 'self' data:" + (tiles.isEmpty() ? QByteArray() : ' ' + tiles.toLatin1()) + "; ";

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
