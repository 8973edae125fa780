/*
 * Runs an information point with its web console inside the test process and talks to it over real
 * HTTP. The constructor writes a settings file, starts the runtime from it and then the console,
 * whose port goes into every URL. Requests end in run(), which waits for the reply and copies it
 * into a plain HttpReply. login() has to come before posts that need the CSRF token, as it stores
 * the token they send, while the access manager's jar keeps the cookies.
 */
#include "webfixture.h"

#include "core/guidepostcore.h"
#include "station/codec/packet.h"
#include "station/station.h"
#include "web/webauth.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace guidepost::test {

const QString WebFixture::password = QStringLiteral("test-password-1");

// The first match wins, and a missing header looks the same as an empty one.
QByteArray HttpReply::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

WebFixture::WebFixture(const QByteArray &httpExtra, const QStringList &ports,
                       const QByteArray &stationExtra)
    : net(std::make_unique<QNetworkAccessManager>())
{
    // One hash for the whole run, of a small cost: PBKDF2 is slow on purpose.
    static const QString hash = hashWebPassword(password, hashIterations);
    // stationExtra may lack its last line end, since one follows it here; httpExtra has to bring
    // its own.
    TestDirs::write(dirs.hostDir() + QStringLiteral("uiview32.ini"),
                    "[STATION]\r\nCALLSIGN=NOCALL\r\nLATITUDE=5130.00N\r\nLONGITUDE=00200.00W\r\n"
                        + stationExtra + "\r\n[HTTP]\r\nPASSWORD=" + hash.toLatin1() + "\r\n"
                        + httpExtra);
    QFile::setPermissions(dirs.hostDir() + QStringLiteral("uiview32.ini"),
                          QFile::ReadOwner | QFile::WriteOwner);
    Options o;
    o.applicationDir = dirs.appDir();
    o.executablePath = dirs.appDir() + QStringLiteral("/guidepostd");
    o.hostDir = dirs.hostDir();
    o.ports = ports;
    // Port 0 lets the system choose a free one, so the real port is known only after the console
    // has started.
    o.http = QStringLiteral("127.0.0.1:0");
    runtime = std::make_unique<Runtime>(o);
    QString error;
    // A constructor cannot use the ASSERT macros, so the failure is recorded and port_ stays 0,
    // which started() reports.
    if (!runtime->start(prompter, &error)) {
        ADD_FAILURE() << error.toStdString();
        return;
    }
    console = std::make_unique<WebConsole>();
    if (!console->start(*runtime, o.http, &error)) {
        ADD_FAILURE() << error.toStdString();
        return;
    }
    port_ = console->port();
}

bool WebFixture::restartConsole()
{
    // The new console is built before the old one is destroyed, but starts only afterwards. Its
    // port may differ, so a URL made from base() earlier can be stale; csrf and the cookies stay
    // as they were.
    console = std::make_unique<WebConsole>();
    QString error;
    const bool ok = console->start(*runtime, QStringLiteral("127.0.0.1:0"), &error);
    port_ = console->port();
    return ok && port_ != 0;
}

WebFixture::~WebFixture()
{
    // The client goes first, then the console, and last the runtime the console was started on.
    net.reset();
    console.reset();
    runtime.reset();
}

HttpReply WebFixture::run(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 20 s, so a silent server cannot hang the test; without response headers
    // the status is then 0.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    HttpReply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.headers = reply->rawHeaderPairs();
    r.error = reply->error();
    // A body that is an array or no JSON leaves json empty; body still has the bytes.
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    if (doc.isObject())
        r.json = doc.object();
    reply->deleteLater();
    return r;
}

HttpReply WebFixture::get(const QString &path)
{
    return run(net->get(QNetworkRequest(QUrl(base() + path))));
}

HttpReply WebFixture::postRaw(const QString &path, const QByteArray &body,
                              const QByteArray &contentType, bool withCsrf)
{
    QNetworkRequest req(QUrl(base() + path));
    req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (withCsrf)
        req.setRawHeader("X-CSRF-Token", csrf);
    return run(net->post(req, body));
}

HttpReply WebFixture::post(const QString &path, const QJsonObject &body, bool withCsrf)
{
    return postRaw(path, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json",
                   withCsrf);
}

bool WebFixture::login()
{
    // Sent without the token, which only the answer brings. A failed login empties csrf, so an old
    // token is not used by mistake.
    const HttpReply r = post(QStringLiteral("/api/login"), {{QStringLiteral("password"), password}},
                             false);
    csrf = r.json.value(QStringLiteral("csrf")).toString().toLatin1();
    return r.status == 200 && !csrf.isEmpty();
}

void WebFixture::hear(const QByteArray &tnc2)
{
    // A line that does not parse fails the test and never reaches the station.
    if (const auto p = parseTnc2(tnc2))
        runtime->station().handleReceived(1, *p);
    else
        ADD_FAILURE() << "not a TNC2 line: " << tnc2.toStdString();
}

QString WebFixture::objectFile() const
{
    return dirs.appDir() + QStringLiteral("/guidepost.obj");
}

QByteArray WebFixture::cookieHeader() const
{
    // Each pair ends in "; ", the last one too; without cookies the result is empty.
    QByteArray out;
    for (const QNetworkCookie &c :
         net->cookieJar()->cookiesForUrl(QUrl(base() + QStringLiteral("/"))))
        out += c.name() + '=' + c.value() + "; ";
    return out;
}

} // namespace guidepost::test
