#pragma once
// A running information point (loopback port, temporary folders) with its
// web console on an ephemeral loopback port, and a small HTTP client.

#include "core/runtime.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"
#include "web/webconsole.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace guidepost::test {

struct HttpReply
{
    int status = 0;
    QByteArray body;
    QJsonObject json;
    QList<QNetworkReply::RawHeaderPair> headers;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray header(const QByteArray &name) const;
    std::string text() const { return QString::fromUtf8(body).toStdString(); }
};

class WebFixture
{
public:
    static const QString password;
    // The cost of the fixture's password hash: the hash itself is tested at
    // its full cost on its own, and every login here needs one.
    static constexpr int hashIterations = 1000;

    // stationExtra goes into the station's settings file after [STATION]
    // and the [HTTP] section with the password hash; httpExtra into [HTTP].
    explicit WebFixture(const QByteArray &httpExtra = {},
                        const QStringList &ports = {QStringLiteral("loopback")},
                        const QByteArray &stationExtra = {});
    ~WebFixture();

    bool started() const { return port_ != 0; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    quint16 port() const { return port_; }

    HttpReply get(const QString &path);
    HttpReply post(const QString &path, const QJsonObject &body, bool withCsrf = true);
    HttpReply postRaw(const QString &path, const QByteArray &body, const QByteArray &contentType,
                      bool withCsrf = true);
    bool login();
    // A new console over the same information point (after the test has
    // changed its files).
    bool restartConsole();

    // A packet heard on port 1, as the loopback port would hand it over.
    void hear(const QByteArray &tnc2);

    QString objectFile() const;
    QByteArray cookieHeader() const;

    TestDirs dirs;
    ScriptedPrompter prompter;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<WebConsole> console;
    std::unique_ptr<QNetworkAccessManager> net;
    QByteArray csrf;

private:
    HttpReply run(QNetworkReply *reply);
    quint16 port_ = 0;
};

} // namespace guidepost::test
