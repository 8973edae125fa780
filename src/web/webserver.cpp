#include "web/webserver.h"

#include "base/version.h"

#include "config/setupchecks.h"
#include "core/guidepostcore.h"
#include "core/runtime.h"
#include "core/stationchanges.h"
#include "history/history.h"
#include "history/historyrecorder.h"
#include "map/calibration.h"
#include "map/projection.h"
#include "station/aprs.h"
#include "station/port.h"
#include "station/station.h"
#include "station/stationmap.h"
#include "station/stationsettings.h"
#include "web/webguard.h"
#include "web/weblive.h"
#include "web/weblog.h"
#include "web/webmapapi.h"
#include "web/webloginapi.h"
#include "web/webmetrics.h"
#include "web/webobjects.h"
#include "web/webobjectsapi.h"
#include "web/webreply.h"
#include "web/webstatsapi.h"
#include "web/webstatus.h"
#include "web/webtrafficapi.h"
#include "web/webprompter.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>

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

Station &WebServer::station() const
{
    return runtime_.station();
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

QJsonObject WebServer::statusJson() const
{
    return guidepost::statusJson(runtime_, recorder_, history_, started_);
}

QByteArray WebServer::metricsText() const
{
    return guidepost::metricsText(runtime_, recorder_, history_, started_);
}

void WebServer::addRoutes()
{
    QHttpServer &s = *server_;

    auto staticFile = [](const QString &name, const QByteArray &mime) {
        QFile f(QStringLiteral(":/web/") + name);
        if (!f.open(QIODevice::ReadOnly))
            return QHttpServerResponse(Status::NotFound);
        return QHttpServerResponse(mime, f.readAll());
    };
    s.route(QStringLiteral("/"), Method::Get, [staticFile] {
        return staticFile(QStringLiteral("index.html"), "text/html; charset=utf-8");
    });
    s.route(QStringLiteral("/static/app.js"), Method::Get, [staticFile] {
        return staticFile(QStringLiteral("app.js"), "text/javascript; charset=utf-8");
    });
    s.route(QStringLiteral("/static/style.css"), Method::Get, [staticFile] {
        return staticFile(QStringLiteral("style.css"), "text/css; charset=utf-8");
    });

    addLoginRoutes(s, guard_);
    addStatusRoutes(s, guard_, runtime_, recorder_, history_, started_);
    addMetricsRoutes(s, guard_, runtime_, recorder_, history_, started_);

    // ---------------------------------------------------------- read-only
    addTrafficRoutes(s, guard_, recorder_, history_);
    addStatisticsRoutes(s, guard_, history_);
    addObjectsRoutes(s, guard_, core_, *objects_);
    addMapRoutes(s, guard_, runtime_, *objects_);
    live_ = std::make_unique<WebLive>(s, guard_, recorder_);

    // ---------------------------------------------------------- setup
    s.route(QStringLiteral("/api/setup"), Method::Get, [this](const QHttpServerRequest &r) {
        if (auto refusal = guard_.refuse(r, false))
            return std::move(*refusal);
        const Settings &st = core_.settings;
        // The station's settings as saved, as Station > Setup shows them.
        StationSettings ss;
        if (QString why; !loadStationSettings(stationSettingsPath(runtime_.hostFolder()), ss, &why))
            return errorReply(Status::InternalServerError, why);
        // Never the APRS-IS passcode or the password hash: only whether set.
        return jsonReply(
            {{QStringLiteral("CALLSIGN"), st.CALLSIGN},
             {QStringLiteral("GUIDEPOST_LAT"), st.GUIDEPOST_LAT},
             {QStringLiteral("GUIDEPOST_LON"), st.GUIDEPOST_LON},
             {QStringLiteral("INFO_OBJECT_CALL"), st.INFO_OBJECT_CALL},
             {QStringLiteral("INFO_OBJECT_TEXT"), st.INFO_OBJECT_TEXT},
             {QStringLiteral("BROADCAST_ENABLED"), st.BROADCAST_ENABLED == QLatin1String("TRUE")},
             {QStringLiteral("DEFAULT_PATH"), st.DEFAULT_PATH},
             {QStringLiteral("station"),
              QJsonObject{{QStringLiteral("callsign"), ss.callsign},
                          {QStringLiteral("latitude"), ss.latitude},
                          {QStringLiteral("longitude"), ss.longitude},
                          {QStringLiteral("ports"), QJsonArray::fromStringList(ss.ports)},
                          {QStringLiteral("path"), ss.path},
                          {QStringLiteral("symbol"), ss.symbol},
                          {QStringLiteral("status"), ss.status},
                          {QStringLiteral("aprsIsFilter"), ss.aprsIsFilter},
                          {QStringLiteral("aprsIsPasscodeSet"), !ss.aprsIsPasscode.isEmpty()},
                          {QStringLiteral("mapFile"), ss.mapFile},
                          {QStringLiteral("portsFromCommandLine"), !runtime_.options().ports.isEmpty()}}},
             {QStringLiteral("http"),
              QJsonObject{{QStringLiteral("listen"), settings_.listen},
                          {QStringLiteral("public"), settings_.publicPages},
                          {QStringLiteral("historyDays"), settings_.historyDays},
                          {QStringLiteral("passwordSet"), auth_.hasPassword()}}}});
    });
    s.route(QStringLiteral("/api/setup"), Method::Post, guard_.change([this](const QJsonObject &b) {
                return applySetup(b);
            }));
    s.route(QStringLiteral("/api/setup/station"), Method::Post,
            guard_.change([this](const QJsonObject &b) { return applyStationSetup(b); }));

    s.afterRequest([](QHttpServerResponse &&resp) {
        resp.setHeader("X-Content-Type-Options", "nosniff");
        resp.setHeader("X-Frame-Options", "DENY");
        resp.setHeader("Referrer-Policy", "no-referrer");
        resp.setHeader("Cache-Control", "no-store");
        resp.setHeader("Content-Security-Policy",
                       "default-src 'self'; img-src 'self' data:; style-src 'self'; "
                       "script-src 'self'; connect-src 'self'; frame-ancestors 'none'");
        return std::move(resp);
    });
    s.setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        responder.write(QJsonDocument(QJsonObject{{QStringLiteral("error"), QStringLiteral("Not found")}}),
                        QHttpServerResponder::StatusCode::NotFound);
    });
}

QHttpServerResponse WebServer::applySetup(const QJsonObject &b)
{
    // Every field as the Setup window has it; a missing one keeps its value.
    const Settings &st = core_.settings;
    auto field = [&b](const char *key, const QString &current) {
        const QJsonValue v = b.value(QLatin1String(key));
        return v.isString() ? v.toString() : current;
    };
    const QString callsign = setupchecks::callsignField(field("CALLSIGN", st.CALLSIGN));
    const QString lat = field("GUIDEPOST_LAT", st.GUIDEPOST_LAT).trimmed().toUpper();
    const QString lon = field("GUIDEPOST_LON", st.GUIDEPOST_LON).trimmed().toUpper();
    const QString objectCall = setupchecks::callsignField(field("INFO_OBJECT_CALL", st.INFO_OBJECT_CALL));
    const QString objectText = field("INFO_OBJECT_TEXT", st.INFO_OBJECT_TEXT);
    const QString path = field("DEFAULT_PATH", st.DEFAULT_PATH).trimmed().toUpper();
    const QJsonValue bv = b.value(QStringLiteral("BROADCAST_ENABLED"));
    const QString broadcast = bv.isBool() ? (bv.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                                          : st.BROADCAST_ENABLED;

    for (const QString &v : {callsign, lat, lon, objectCall, objectText, path})
        if (hasControlCharacters(v))
            return errorReply(Status::BadRequest,
                              QStringLiteral("Settings cannot hold line breaks or control characters"));
    if (setupchecks::callsignTooLong(callsign) || setupchecks::callsignTooLong(objectCall))
        return errorReply(Status::BadRequest, QStringLiteral("Callsign is a maximum length of 9"));
    if (callsign.isEmpty() || objectCall.isEmpty())
        return errorReply(Status::BadRequest, QStringLiteral("A callsign is needed"));
    if (!aprs::parseLatitude(lat))
        return errorReply(Status::BadRequest, QStringLiteral("Latitude Format Like 5241.00N"));
    if (!aprs::parseLongitude(lon))
        return errorReply(Status::BadRequest, QStringLiteral("Longitude Format Like 00230.00W"));
    if (setupchecks::serviceTextTooLong(objectText))
        return errorReply(Status::BadRequest,
                          QStringLiteral("The Guidepost text is a maximum length of 36 characters"));
    QStringList told;
    if (!setupchecks::serviceTextNamesCallsign(objectText))
        told << QStringLiteral("$CALLSIGN not found in text no callsign substitution will be done");

    // The order and the running state as the Setup window's OK.
    const struct { const char *key; QString value; bool upCase; } writes[] = {
        {"CALLSIGN=", callsign, false},           {"GUIDEPOST_LAT=", lat, false},
        {"GUIDEPOST_LON=", lon, false},           {"DEFAULT_PATH=", path, true},
        {"INFO_OBJECT_CALL=", objectCall, false}, {"BROADCAST_ENABLED=", broadcast, false},
        {"INFO_OBJECT_TEXT=", objectText, false},
    };
    for (const auto &w : writes) {
        const FileResult r = core_.changeConfig(QLatin1String(w.key), w.value, w.upCase);
        if (!r)
            return errorReply(Status::InternalServerError,
                              QStringLiteral("The settings could not be saved: %1").arg(r.error));
    }
    core_.setBROADCAST_ENABLED(broadcast);
    core_.setCALLSIGN(callsign);
    core_.setGUIDEPOST_LAT(lat);
    core_.setGUIDEPOST_LON(lon);
    core_.setGUIDEPOST_CALLSIGN(objectCall);
    core_.setGUIDEPOST_TEXT(objectText);
    core_.setDEFAULT_PATH(path);
    return jsonReply({{QStringLiteral("message"), told.join(u'\n')}});
}

QHttpServerResponse WebServer::applyStationSetup(const QJsonObject &b)
{
    // The fields of Station > Setup; a missing one keeps what is saved.
    StationSettings s;
    const QString path = stationSettingsPath(runtime_.hostFolder());
    if (QString why; !loadStationSettings(path, s, &why))
        return errorReply(Status::InternalServerError, why);
    QString wrongType;
    auto field = [&b, &wrongType](const char *key, QString &value) {
        const QJsonValue v = b.value(QLatin1String(key));
        if (v.isString())
            value = v.toString();
        else if (!v.isUndefined() && !v.isNull())
            wrongType = QString::fromLatin1(key);
    };
    field("callsign", s.callsign);
    field("latitude", s.latitude);
    field("longitude", s.longitude);
    field("path", s.path);
    field("aprsIsFilter", s.aprsIsFilter);
    // Write-only: an empty passcode keeps the one saved.
    QString passcode;
    field("aprsIsPasscode", passcode);
    if (const QJsonValue ports = b.value(QStringLiteral("ports")); ports.isArray()) {
        s.ports.clear();
        for (const QJsonValue &p : ports.toArray()) {
            if (!p.isString()) {
                wrongType = QStringLiteral("ports");
                break;
            }
            if (const QString d = p.toString().trimmed(); !d.isEmpty())
                s.ports << d;
        }
    } else if (!ports.isUndefined() && !ports.isNull()) {
        wrongType = QStringLiteral("ports");
    }
    if (!wrongType.isEmpty())
        return errorReply(Status::BadRequest,
                          wrongType == QLatin1String("ports")
                              ? QStringLiteral("ports is a list of port descriptions")
                              : QStringLiteral("%1 is a text").arg(wrongType));
    // As the window keeps them.
    s.callsign = s.callsign.trimmed().toUpper();
    s.latitude = s.latitude.trimmed().toUpper();
    s.longitude = s.longitude.trimmed().toUpper();
    s.path = s.path.trimmed().toUpper().remove(u' ');
    s.aprsIsFilter = s.aprsIsFilter.trimmed();
    if (!passcode.trimmed().isEmpty())
        s.aprsIsPasscode = passcode.trimmed();
    if (const QString problem = stationSettingsProblem(s); !problem.isEmpty())
        return errorReply(Status::BadRequest, problem);
    if (QString why; !applyStationSettings(runtime_, core_, s, &why))
        return errorReply(Status::InternalServerError, why);
    qCInfo(lcWeb).noquote() << "The station's settings were changed from the web console:"
                            << path;
    QString message = QStringLiteral("Saved in %1; the station runs as %2").arg(path, s.callsign);
    if (!runtime_.options().ports.isEmpty())
        message += QStringLiteral(". This run uses the ports given with --port; the list is "
                                  "saved for the next start");
    return jsonReply({{QStringLiteral("message"), message}});
}

} // namespace guidepost
