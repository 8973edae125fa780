// The web console in a real browser: Debian's chromium, headless, driven
// over its DevTools protocol. Skipped when chromium is not installed.

#include "station/ports/portkinds.h"
#include "station/station.h"
#include "support/waitfor.h"
#include "webfixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebSocket>

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// A DevTools client of one page: commands, their answers, and the page's
// dialogs (prompt, confirm) answered from a script.
class DevTools
{
public:
    bool open(const QUrl &url)
    {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString &text) {
            const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
            if (m.contains(QStringLiteral("id"))) {
                answers_.insert(m.value(QStringLiteral("id")).toInt(), m);
            } else if (m.value(QStringLiteral("method")).toString()
                       == QLatin1String("Page.javascriptDialogOpening")) {
                const QString answer = dialogAnswers.isEmpty() ? QString()
                                                               : dialogAnswers.takeFirst();
                dialogs << m.value(QStringLiteral("params"))
                               .toObject()
                               .value(QStringLiteral("message"))
                               .toString();
                send(QStringLiteral("Page.handleJavaScriptDialog"),
                     {{QStringLiteral("accept"), true}, {QStringLiteral("promptText"), answer}},
                     false);
            }
        });
        socket_.open(url);
        return waitFor([this] { return socket_.state() == QAbstractSocket::ConnectedState; },
                       15000);
    }

    QJsonObject send(const QString &method, const QJsonObject &params = {}, bool wait = true)
    {
        const int id = ++lastId_;
        socket_.sendTextMessage(
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("id"), id},
                                                        {QStringLiteral("method"), method},
                                                        {QStringLiteral("params"), params}})
                                  .toJson(QJsonDocument::Compact)));
        if (!wait)
            return {};
        waitFor([this, id] { return answers_.contains(id); }, 20000);
        return answers_.take(id);
    }

    // The value of a JavaScript expression (promises awaited).
    QJsonValue eval(const QString &expression)
    {
        const QJsonObject r = send(QStringLiteral("Runtime.evaluate"),
                                   {{QStringLiteral("expression"), expression},
                                    {QStringLiteral("awaitPromise"), true},
                                    {QStringLiteral("returnByValue"), true}});
        return r.value(QStringLiteral("result"))
            .toObject()
            .value(QStringLiteral("result"))
            .toObject()
            .value(QStringLiteral("value"));
    }

    // Waits until the expression is true in the page.
    bool until(const QString &expression, int ms = 15000)
    {
        return waitFor([&] { return eval(expression).toBool(); }, ms);
    }

    void click(double x, double y)
    {
        for (const char *type : {"mouseMoved", "mousePressed", "mouseReleased"})
            send(QStringLiteral("Input.dispatchMouseEvent"),
                 {{QStringLiteral("type"), QLatin1String(type)},
                  {QStringLiteral("x"), x},
                  {QStringLiteral("y"), y},
                  {QStringLiteral("button"), QStringLiteral("left")},
                  {QStringLiteral("clickCount"), 1}});
    }

    QStringList dialogAnswers;
    QStringList dialogs;

private:
    QWebSocket socket_;
    QHash<int, QJsonObject> answers_;
    int lastId_ = 0;
};

class Chromium
{
public:
    ~Chromium()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // The page's DevTools address, or an empty URL.
    QUrl start()
    {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (exe.isEmpty())
            return {};
        process_.setProgram(exe);
        process_.setArguments({QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                               QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                               QStringLiteral("--remote-debugging-port=0"),
                               QStringLiteral("--user-data-dir=") + profile_.path(),
                               QStringLiteral("about:blank")});
        process_.start();
        QByteArray err;
        const QRegularExpression listening(
            QStringLiteral("DevTools listening on ws://127\\.0\\.0\\.1:(\\d+)/"));
        QRegularExpressionMatch m;
        waitFor(
            [&] {
                err += process_.readAllStandardError();
                m = listening.match(QString::fromUtf8(err));
                return m.hasMatch() || process_.state() == QProcess::NotRunning;
            },
            30000);
        if (!m.hasMatch())
            return {};
        QNetworkAccessManager net;
        QNetworkReply *r = net.get(QNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(m.captured(1)))));
        waitFor([r] { return r->isFinished(); });
        const QJsonArray targets = QJsonDocument::fromJson(r->readAll()).array();
        r->deleteLater();
        for (const QJsonValue &t : targets)
            if (t.toObject().value(QStringLiteral("type")).toString() == QLatin1String("page"))
                return QUrl(t.toObject().value(QStringLiteral("webSocketDebuggerUrl")).toString());
        return {};
    }

private:
    QTemporaryDir profile_;
    QProcess process_;
};

QString js(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(WebBrowser, LogInPlaceEditDeleteAndSeeTheQueryLive)
{
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
        GTEST_SKIP() << "chromium is not installed";
    WebFixture web;
    ASSERT_TRUE(web.started());
    Chromium chromium;
    const QUrl devtools = chromium.start();
    ASSERT_TRUE(devtools.isValid()) << "chromium gave no DevTools address";
    DevTools page;
    ASSERT_TRUE(page.open(devtools));
    page.send(QStringLiteral("Page.enable"));
    page.send(QStringLiteral("Emulation.setDeviceMetricsOverride"),
              {{QStringLiteral("width"), 2400},
               {QStringLiteral("height"), 1600},
               {QStringLiteral("deviceScaleFactor"), 1},
               {QStringLiteral("mobile"), false}});
    page.send(QStringLiteral("Page.navigate"),
              {{QStringLiteral("url"), web.base() + QStringLiteral("/")}});

    // Log in; the status page shows the loopback port's state.
    ASSERT_TRUE(page.until(
        js("!!document.getElementById('login') && !document.getElementById('login').hidden")));
    page.eval(QStringLiteral("document.getElementById('password').value = '%1';"
                             "document.getElementById('login-form').requestSubmit(); true")
                  .arg(WebFixture::password));
    ASSERT_TRUE(page.until(js("(document.querySelector('#st-ports td[data-port=\"1\"]') || "
                              "{}).textContent === 'loopback ready'")))
        << page.eval(js("document.body.innerText")).toString().toStdString();

    // Place an object by clicking the map.
    page.eval(js("location.hash = '#map'; true"));
    ASSERT_TRUE(
        page.until(js("(() => { const i = document.getElementById('map-image');"
                      " return i.complete && i.naturalWidth > 0 && "
                      "document.getElementById('map-overlay').getAttribute('width') > 0; })()")));
    const QJsonObject rect = page.eval(
                                     js("(() => { const i = document.getElementById('map-image'); "
                                        "const r = i.getBoundingClientRect();"
                                        " return {x: r.left, y: r.top, sx: r.width / "
                                        "i.naturalWidth, sy: r.height / i.naturalHeight}; })()"))
                                 .toObject();
    const double px = 1010, py = 212; // near 2.5 W 52.7 N on the world map
    page.click(rect.value(QStringLiteral("x")).toDouble()
                   + px * rect.value(QStringLiteral("sx")).toDouble(),
               rect.value(QStringLiteral("y")).toDouble()
                   + py * rect.value(QStringLiteral("sy")).toDouble());
    ASSERT_TRUE(page.until(js("document.getElementById('place-dialog').open")));
    page.eval(js("document.getElementById('place-name').value = 'cafe';"
                 "document.getElementById('place-text').value = 'Tea and cake';"
                 "document.getElementById('place-ok').click(); true"));
    ASSERT_TRUE(waitFor([&] {
        return TestDirs::read(web.objectFile()).startsWith("\"CAFE\",\"Tea and cake\",\"52");
    })) << TestDirs::read(web.objectFile()).toStdString()
        << page.eval(js("document.getElementById('message').textContent")).toString().toStdString();
    EXPECT_TRUE(
        page.until(js("!!document.querySelector('#map-overlay g[data-name=\"CAFE\"] circle')")));
    EXPECT_TRUE(page.eval(js("document.getElementById('map-caption').textContent"))
                    .toString()
                    .startsWith(QLatin1String("UI-Guidepost")));

    // In the list; renamed and its text changed through the page's prompts.
    page.eval(js("location.hash = '#objects'; true"));
    ASSERT_TRUE(page.until(js("[...document.querySelectorAll('#objects-rows td')].some(td => "
                              "td.textContent === 'CAFE')")));
    page.dialogAnswers = {QStringLiteral("tea")};
    page.eval(js("document.querySelector('#objects-rows "
                 "button[data-action=\"rename\"][data-name=\"CAFE\"]').click(); true"));
    ASSERT_TRUE(waitFor(
        [&] { return TestDirs::read(web.objectFile()).startsWith("\"TEA\",\"Tea and cake\""); }));
    ASSERT_TRUE(
        page.until(js("!!document.querySelector('#objects-rows button[data-name=\"TEA\"]')")));
    page.dialogAnswers = {QStringLiteral("Hot tea")};
    page.eval(js("document.querySelector('#objects-rows "
                 "button[data-action=\"text\"][data-name=\"TEA\"]').click(); true"));
    ASSERT_TRUE(waitFor(
        [&] { return TestDirs::read(web.objectFile()).startsWith("\"TEA\",\"Hot tea\""); }));

    // A query shows in Traffic as it happens, then in Statistics.
    page.eval(js("location.hash = '#traffic'; true"));
    ASSERT_TRUE(page.until(js("document.getElementById('traffic-live').textContent === 'live'")));
    web.hear("G4ABC>APRS,WIDE1-1::NOCALL   :?TEA{5");
    EXPECT_TRUE(page.until(js("document.getElementById('traffic-rows').textContent.includes('G4ABC>"
                              "APRS,WIDE1-1::NOCALL   :?TEA{5')")));
    EXPECT_TRUE(page.until(
        js("document.getElementById('traffic-rows').textContent.includes(':G4ABC    :Hot tea')")));
    page.eval(js("location.hash = '#statistics'; true"));
    EXPECT_TRUE(page.until(
        js("[...document.querySelectorAll('#stats-commands tr')].some(tr => "
           "tr.children[0].textContent === '?TEA' && tr.children[1].textContent === '1')")));
    EXPECT_TRUE(page.until(js("document.querySelectorAll('#chart-hours rect').length === 24")));

    // Deleted after the page's confirmation.
    page.eval(js("location.hash = '#objects'; true"));
    ASSERT_TRUE(page.until(js("!!document.querySelector('#objects-rows "
                              "button[data-action=\"delete\"][data-name=\"TEA\"]')")));
    page.dialogAnswers = {QString()};
    page.eval(js("document.querySelector('#objects-rows "
                 "button[data-action=\"delete\"][data-name=\"TEA\"]').click(); true"));
    ASSERT_TRUE(waitFor([&] { return TestDirs::read(web.objectFile()).isEmpty(); }));
    EXPECT_TRUE(page.until(js("document.getElementById('objects-rows').children.length === 0")));
    EXPECT_EQ(page.dialogs.size(), 3);

    // The station's own settings from the Setup page: saved, and the station
    // goes on as the new callsign.
    page.eval(js("location.hash = '#setup'; true"));
    ASSERT_TRUE(page.until(js("document.getElementById('station-callsign').value === 'NOCALL'")));
    EXPECT_EQ(page.eval(js("document.getElementById('station-ports').value")).toString(),
              QString());
    // The kinds as the station reads them, not a copy in the page.
    EXPECT_EQ(page.eval(js("document.getElementById('station-ports-help').textContent")).toString(),
              portKindHelp());
    EXPECT_EQ(page.eval(js("document.getElementById('station-ports').placeholder")).toString(),
              portKinds().first().example());
    page.eval(js("document.getElementById('station-callsign').value = 'dl0gp';"
                 "document.getElementById('station-ports').value = ' loopback \\n\\n';"
                 "document.getElementById('station-form').requestSubmit(); true"));
    const QString stationIni = web.dirs.hostDir() + QStringLiteral("uiview32.ini");
    ASSERT_TRUE(waitFor([&] { return TestDirs::read(stationIni).contains("CALLSIGN=DL0GP\r\n"); }))
        << page.eval(js("document.getElementById('message').textContent")).toString().toStdString();
    EXPECT_TRUE(TestDirs::read(stationIni).contains("PORT1=loopback\r\n"));
    EXPECT_TRUE(page.until(js(
        "document.getElementById('message').textContent.includes('the station runs as DL0GP')")));
    EXPECT_TRUE(page.until(js("document.getElementById('station-callsign').value === 'DL0GP'")));
    EXPECT_TRUE(page.until(js("!document.getElementById('station-ports-note').hidden")))
        << "the fixture runs with --port";
    EXPECT_EQ(web.runtime->station().callsign(), QStringLiteral("DL0GP"));
}
