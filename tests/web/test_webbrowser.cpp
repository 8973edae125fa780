// The web console in a real browser: Debian's chromium, headless, driven
// over its DevTools protocol. Skipped when chromium is not installed.

#include "station/codec/aprs.h"
#include "station/codec/packet.h"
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
#include <unistd.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// A DevTools client of one page: commands, their answers, and the page's
// dialogs (prompt, confirm) answered from a script.
class DevTools
{
public:
    // Connects the handler before the socket opens, so no message can be missed, and returns false
    // when there is no connection after 15 s.
    bool open(const QUrl &url)
    {
        // The lambda has no context object, but the connection ends with socket_, a member of this
        // object, so the captured pointer stays valid.
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString &text) {
            const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
            if (m.contains(QStringLiteral("id"))) {
                // Messages with an id are answers to commands, the others are events. Ids are not
                // reused, so an answer that nobody waits for stays here without being taken for
                // another.
                answers_.insert(m.value(QStringLiteral("id")).toInt(), m);
            } else if (m.value(QStringLiteral("method")).toString()
                       == QLatin1String("Page.javascriptDialogOpening")) {
                // With the script used up the dialog is still accepted, with an empty text. A
                // confirm dialog takes an entry from the script too, though its text has no effect
                // there.
                const QString answer = dialogAnswers.isEmpty() ? QString()
                                                               : dialogAnswers.takeFirst();
                dialogs << m.value(QStringLiteral("params"))
                               .toObject()
                               .value(QStringLiteral("message"))
                               .toString();
                // Sent without waiting, because this runs inside the message handler, mostly while
                // an eval() is waiting for its own answer. The page's script stands still until
                // the dialog is closed, so that answer depends on this command.
                send(QStringLiteral("Page.handleJavaScriptDialog"),
                     {{QStringLiteral("accept"), true}, {QStringLiteral("promptText"), answer}},
                     false);
            }
        });
        socket_.open(url);
        return waitFor([this] { return socket_.state() == QAbstractSocket::ConnectedState; },
                       15000);
    }

    // Sends one command and runs the event loop until the answer with the same id has been stored
    // by the handler from open(). Without an answer in 20 s, take() gives an empty object, so a
    // caller sees missing values and no error.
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
        // The answer is nested: 3 comes back as
        // {"id":1,"result":{"result":{"type":"number","value":3}}}. When no answer came, the
        // lookups run through empty objects to an undefined value. returnByValue sends the value
        // as JSON, so expressions should end in plain data, hence the "; true" after statements.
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
        // Asks the page anew on each turn. An undefined value, as while a page is still loading,
        // counts as false and is asked again. The time is checked between two questions, so one
        // that gets no answer can stretch the wait beyond ms.
        return waitFor([&] { return eval(expression).toBool(); }, ms);
    }

    // Presses and releases at one spot, after a move there as from a real pointer. The coordinates
    // are CSS pixels from the upper left corner of the viewport, not of the document.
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

    // Taken front to back, so a test sets it before the click that opens the dialog.
    QStringList dialogAnswers;
    // The messages of the dialogs in the order they opened.
    QStringList dialogs;

private:
    QWebSocket socket_;
    // Answers by command id, kept until send() takes them.
    QHash<int, QJsonObject> answers_;
    int lastId_ = 0;
};

// Runs one headless browser with a profile of its own. profile_ is declared before process_, so
// the folder is removed after the process object is gone.
class Chromium
{
public:
    ~Chromium()
    {
        // Asked to end first: killed, the browser's helper processes live on
        // for a moment and write into the profile after it is removed.
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }

    // The page's DevTools address, or an empty URL.
    QUrl start()
    {
        // Gives an empty URL when the browser is not installed, ends early, names no port within
        // 30 s or lists no page.
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (exe.isEmpty())
            return {};
        process_.setProgram(exe);
        // Port 0 lets the browser choose a free port, which it then prints. The temporary profile
        // keeps the run apart from a user's own, and about:blank provides the page to connect to.
        QStringList arguments{QStringLiteral("--headless"),
                              QStringLiteral("--disable-gpu"),
                              QStringLiteral("--no-first-run"),
                              QStringLiteral("--remote-debugging-port=0"),
                              QStringLiteral("--user-data-dir=") + profile_.path(),
                              QStringLiteral("about:blank")};
        // Chromium refuses to start as root with its sandbox; anyone else
        // keeps it.
        if (::geteuid() == 0)
            arguments.prepend(QStringLiteral("--no-sandbox"));
        process_.setArguments(arguments);
        process_.start();
        QByteArray err;
        const QRegularExpression listening(
            QStringLiteral("DevTools listening on ws://127\\.0\\.0\\.1:(\\d+)/"));
        QRegularExpressionMatch m;
        // The output is gathered in err because the line may arrive in pieces. A browser that has
        // ended stops the wait at once instead of after the full 30 s.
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
        // The printed address belongs to the browser as a whole. Its target list gives the address
        // of the single page, which is what DevTools::open() needs.
        QNetworkReply *r = net.get(QNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(m.captured(1)))));
        // If this times out, the cut or empty reply gives no JSON array, the loop below finds
        // nothing and the result is an empty URL.
        waitFor([r] { return r->isFinished(); });
        const QJsonArray targets = QJsonDocument::fromJson(r->readAll()).array();
        r->deleteLater();
        // Targets may be of other types than a page, so the first of type "page" is taken.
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

// Counts the page's requests whose answers it has not read yet (the pages
// read each answer's body): installed once, before the page asks.
const char *countRequests
    = "(() => { if (window.gpAsking !== undefined) return true; window.gpAsking = 0;"
      " const f = window.fetch; window.fetch = (...a) => { gpAsking += 1;"
      "  return f(...a).then(r => { let open = true;"
      "   const end = () => { if (open) { open = false; gpAsking -= 1; } };"
      "   for (const k of ['json', 'text']) { const read = r[k].bind(r);"
      "    r[k] = () => read().finally(end); }"
      "   return r; }, e => { gpAsking -= 1; throw e; }); };"
      " return true; })()";

// True once the page has its answers, its images and a layout that stays
// the same width over three looks 20 ms apart.
const char *settled = "new Promise(done => { let same = 0, last = -1; const look = () => {"
                      " const w = document.documentElement.scrollWidth;"
                      " const idle = gpAsking === 0 && [...document.images].every(i => i.complete);"
                      " same = idle && w === last ? same + 1 : 0; last = w;"
                      " if (same >= 3) done(true); else setTimeout(look, 20); }; look(); })";

// A page of chromium logged in to the console at width x height.
bool openConsole(DevTools &page, const QUrl &devtools, const WebFixture &web, int width, int height)
{
    // The steps depend on each other: connect, fix the window size, load the console, wait for the
    // login form, submit it, wait for the status page. False means that the connection, the form
    // or the login did not come.
    if (!page.open(devtools))
        return false;
    // Without this the browser does not report the page's dialogs, and the handler in open() would
    // have nothing to answer.
    page.send(QStringLiteral("Page.enable"));
    // Fixes the viewport, so that click positions and layout do not depend on the browser's
    // default window. A scale factor of 1 makes CSS and device pixels the same.
    page.send(QStringLiteral("Emulation.setDeviceMetricsOverride"),
              {{QStringLiteral("width"), width},
               {QStringLiteral("height"), height},
               {QStringLiteral("deviceScaleFactor"), 1},
               {QStringLiteral("mobile"), false}});
    page.send(QStringLiteral("Page.navigate"),
              {{QStringLiteral("url"), web.base() + QStringLiteral("/")}});
    // The command is answered before the page has finished loading, so the form may not exist yet.
    // The "!!" turns the element into a boolean, which can be sent back as a value.
    if (!page.until(js("!!document.getElementById('login') && "
                       "!document.getElementById('login').hidden")))
        return false;
    // requestSubmit() fires the form's submit event as a click on its button would; a plain
    // submit() would bypass the page's own handler.
    page.eval(QStringLiteral("document.getElementById('password').value = '%1';"
                             "document.getElementById('login-form').requestSubmit(); true")
                  .arg(WebFixture::password));
    // A hidden login form is not enough: the port list is filled after it, and its first entry
    // shows that the status page has its data.
    return page.until(js("document.getElementById('login').hidden && "
                         "document.getElementById('st-ports').children.length > 0"));
}

} // namespace

TEST(WebBrowser, LogInPlaceEditDeleteAndSeeTheQueryLive)
{
    // Checked before the fixture is made, so that a skipped test starts nothing.
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
        GTEST_SKIP() << "chromium is not installed";
    // The order of these objects matters. They end in reverse, so the page's socket closes before
    // the browser stops, and the console outlives both.
    WebFixture web;
    ASSERT_TRUE(web.started());
    Chromium chromium;
    const QUrl devtools = chromium.start();
    ASSERT_TRUE(devtools.isValid()) << "chromium gave no DevTools address";
    DevTools page;
    // Log in; the status page shows the loopback port's state.
    ASSERT_TRUE(openConsole(page, devtools, web, 2400, 1600));
    // The "|| {}" stands in for a cell that is not there yet: its textContent is undefined, which
    // compares as false, where a null element would throw.
    ASSERT_TRUE(page.until(js("(document.querySelector('#st-ports td[data-port=\"1\"]') || "
                              "{}).textContent === 'loopback ready'")))
        << page.eval(js("document.body.innerText")).toString().toStdString();

    // Zoom the map in, then place an object by clicking it.
    page.eval(js("location.hash = '#map'; true"));
    // Gives 0 until the map image is loaded, and its width on the screen after that. The same text
    // is put into several expressions below by appending a comparison.
    const QString imageWidth = js("(() => { const i = document.querySelector('#map "
                                  ".leaflet-image-layer'); return i && i.complete && "
                                  "i.naturalWidth > 0 ? i.getBoundingClientRect().width : 0; })()");
    ASSERT_TRUE(page.until(imageWidth + QStringLiteral(" > 0")));
    const double before = page.eval(imageWidth).toDouble();
    page.eval(js("document.querySelector('#map .leaflet-control-zoom-in').click(); true"));
    // One zoom step doubles the width, and 1.9 leaves room for rounding: from 1000 px it must grow
    // beyond 1900.
    ASSERT_TRUE(page.until(imageWidth + QStringLiteral(" > %1").arg(before * 1.9)))
        << "the zoom-in button doubles the map's scale";
    // During the animation the image is still being scaled, so a rectangle measured before its end
    // would send the click to the wrong place.
    ASSERT_TRUE(page.until(js("!document.querySelector('#map .leaflet-zoom-anim')")));
    // Measures where the zoomed image lies and how far it is scaled, so that a pixel of the image
    // file can be turned into a point of the window. With x at -200 and sx at 2, image pixel 1010
    // lies at -200 + 1010 * 2 = 1820.
    const QJsonObject rect = page.eval(js("(() => { const i = document.querySelector('#map "
                                          ".leaflet-image-layer'); "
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
    // The name is typed in small letters on purpose: the file is expected to hold CAFE, while the
    // text keeps its case.
    page.eval(js("document.getElementById('place-name').value = 'cafe';"
                 "document.getElementById('place-text').value = 'Tea and cake';"
                 "document.getElementById('place-ok').click(); true"));
    // The third field is the latitude in degrees and minutes, so "52 shows that the click was
    // turned into the right degree. The rest depends on the exact pixel and is left open.
    ASSERT_TRUE(waitFor([&] {
        return TestDirs::read(web.objectFile()).startsWith("\"CAFE\",\"Tea and cake\",\"52");
    })) << TestDirs::read(web.objectFile()).toStdString()
        << page.eval(js("document.getElementById('message').textContent")).toString().toStdString();
    // The spread turns the NodeList into an array, as a NodeList has no some().
    EXPECT_TRUE(page.until(js("[...document.querySelectorAll('#map .leaflet-tooltip.label-object')]"
                              ".some(t => t.textContent === 'CAFE')")));
    // The caption follows the pointer a moment later, as the window's does.
    EXPECT_TRUE(page.until(
        js("document.getElementById('map-caption').textContent.startsWith('UI-Guidepost')")));

    // By keyboard: Enter on the focused map asks to place at the cross.
    page.eval(js("document.getElementById('map').focus(); true"));
    // Key events go to the element that has the focus, hence the focus() before. 13 is the key
    // code of Enter.
    page.send(QStringLiteral("Input.dispatchKeyEvent"),
              {{QStringLiteral("type"), QStringLiteral("keyDown")},
               {QStringLiteral("key"), QStringLiteral("Enter")},
               {QStringLiteral("code"), QStringLiteral("Enter")},
               {QStringLiteral("windowsVirtualKeyCode"), 13}});
    page.send(QStringLiteral("Input.dispatchKeyEvent"),
              {{QStringLiteral("type"), QStringLiteral("keyUp")},
               {QStringLiteral("key"), QStringLiteral("Enter")},
               {QStringLiteral("code"), QStringLiteral("Enter")},
               {QStringLiteral("windowsVirtualKeyCode"), 13}});
    EXPECT_TRUE(page.until(js("document.getElementById('place-dialog').open")));
    // Cancelled, so no second object may appear; the file that is empty after the one deletion
    // below confirms it.
    page.eval(js("document.getElementById('place-cancel').click(); true"));
    EXPECT_TRUE(page.until(js("!document.getElementById('place-dialog').open")));

    // In the list; renamed and its text changed through the page's prompts.
    page.eval(js("location.hash = '#objects'; true"));
    // The rows are drawn by script after the page change, and a click on a button that is not
    // there yet would throw.
    ASSERT_TRUE(page.until(js("[...document.querySelectorAll('#objects-rows td')].some(td => "
                              "td.textContent === 'CAFE')")));
    // Set before the click, because the prompt opens while that click is still being evaluated.
    // The new name is again turned into capitals.
    page.dialogAnswers = {QStringLiteral("tea")};
    page.eval(js("document.querySelector('#objects-rows "
                 "button[data-action=\"rename\"][data-name=\"CAFE\"]').click(); true"));
    ASSERT_TRUE(waitFor(
        [&] { return TestDirs::read(web.objectFile()).startsWith("\"TEA\",\"Tea and cake\""); }));
    // The file can change before the list is drawn again, and the next click looks for its button
    // by the new name.
    ASSERT_TRUE(
        page.until(js("!!document.querySelector('#objects-rows button[data-name=\"TEA\"]')")));
    page.dialogAnswers = {QStringLiteral("Hot tea")};
    page.eval(js("document.querySelector('#objects-rows "
                 "button[data-action=\"text\"][data-name=\"TEA\"]').click(); true"));
    ASSERT_TRUE(waitFor(
        [&] { return TestDirs::read(web.objectFile()).startsWith("\"TEA\",\"Hot tea\""); }));

    // A query shows in Traffic as it happens, then in Statistics.
    page.eval(js("location.hash = '#traffic'; true"));
    // The query must not be sent before the live feed stands, or its arrival would not test the
    // live display.
    ASSERT_TRUE(page.until(js("document.getElementById('traffic-live').textContent === 'live'")));
    // A message to the fixture's callsign NOCALL, padded to nine characters; {5 is the message
    // number.
    web.hear("G4ABC>APRS,WIDE1-1::NOCALL   :?TEA{5");
    EXPECT_TRUE(page.until(js("document.getElementById('traffic-rows').textContent.includes('G4ABC>"
                              "APRS,WIDE1-1::NOCALL   :?TEA{5')")));
    // The answer goes back to the sender, padded in the same way, and carries the text as edited a
    // moment ago.
    EXPECT_TRUE(page.until(
        js("document.getElementById('traffic-rows').textContent.includes(':G4ABC    :Hot tea')")));
    page.eval(js("location.hash = '#statistics'; true"));
    // The first cell is the command and the second its count. One query was heard, so the count
    // must be 1.
    EXPECT_TRUE(page.until(
        js("[...document.querySelectorAll('#stats-commands tr')].some(tr => "
           "tr.children[0].textContent === '?TEA' && tr.children[1].textContent === '1')")));
    // The chart draws 24 bars although a single query has been counted, so hours without one have
    // a bar too.
    EXPECT_TRUE(page.until(js("document.querySelectorAll('#chart-hours rect').length === 24")));

    // Deleted after the page's confirmation.
    page.eval(js("location.hash = '#objects'; true"));
    ASSERT_TRUE(page.until(js("!!document.querySelector('#objects-rows "
                              "button[data-action=\"delete\"][data-name=\"TEA\"]')")));
    // One entry for the one confirmation. What confirms it is the accept flag that the handler
    // sends, not this text.
    page.dialogAnswers = {QString()};
    page.eval(js("document.querySelector('#objects-rows "
                 "button[data-action=\"delete\"][data-name=\"TEA\"]').click(); true"));
    // With its last object deleted the file has no rows left and thus no bytes.
    ASSERT_TRUE(waitFor([&] { return TestDirs::read(web.objectFile()).isEmpty(); }));
    EXPECT_TRUE(page.until(js("document.getElementById('objects-rows').children.length === 0")));
    // Rename, text and delete each opened one browser dialog. Placing uses a dialog element of the
    // page, which is not reported as one.
    EXPECT_EQ(page.dialogs.size(), 3);

    // The station's own settings from the Setup page: saved, and the station
    // goes on as the new callsign.
    page.eval(js("location.hash = '#setup'; true"));
    ASSERT_TRUE(page.until(js("document.getElementById('station-callsign').value === 'NOCALL'")));
    // Empty although the station has a port: the field shows the station's file, and this fixture
    // gets its port as an option.
    EXPECT_EQ(page.eval(js("document.getElementById('station-ports').value")).toString(),
              QString());
    // The kinds as the station reads them, not a copy in the page.
    EXPECT_EQ(page.eval(js("document.getElementById('station-ports-help').textContent")).toString(),
              portKindHelp());
    EXPECT_EQ(page.eval(js("document.getElementById('station-ports').placeholder")).toString(),
              portKinds().first().example());
    // Untidy input on purpose: small letters, blanks around the kind and empty lines after it. It
    // must be stored as DL0GP and a single PORT1=loopback. The doubled backslashes reach the page
    // as \n.
    page.eval(js("document.getElementById('station-callsign').value = 'dl0gp';"
                 "document.getElementById('station-ports').value = ' loopback \\n\\n';"
                 "document.getElementById('station-form').requestSubmit(); true"));
    const QString stationIni = web.dirs.hostDir() + QStringLiteral("uiview32.ini");
    ASSERT_TRUE(waitFor([&] { return TestDirs::read(stationIni).contains("CALLSIGN=DL0GP\r\n"); }))
        << page.eval(js("document.getElementById('message').textContent")).toString().toStdString();
    // Read without waiting, so the ports have to be in the file as soon as the callsign is.
    EXPECT_TRUE(TestDirs::read(stationIni).contains("PORT1=loopback\r\n"));
    EXPECT_TRUE(page.until(js(
        "document.getElementById('message').textContent.includes('the station runs as DL0GP')")));
    // The field was filled with dl0gp, so capitals here show that the form was loaded again from
    // the station.
    EXPECT_TRUE(page.until(js("document.getElementById('station-callsign').value === 'DL0GP'")));
    EXPECT_TRUE(page.until(js("!document.getElementById('station-ports-note').hidden")))
        << "the fixture runs with --port";
    // The running station itself must carry the new callsign, beyond what the file and the page
    // say.
    EXPECT_EQ(web.runtime->station().callsign(), QStringLiteral("DL0GP"));
}

TEST(WebBrowser, HeardStationOnTheMapTrafficByTypeAMessageAckedAndEveryPageFits)
{
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
        GTEST_SKIP() << "chromium is not installed";
    WebFixture web({}, {QStringLiteral("loopback")}, "CALLSIGN=DL0GP\r\n");
    ASSERT_TRUE(web.started());
    // The messages below are addressed to DL0GP, so without this callsign the rest of the test
    // would have no meaning.
    ASSERT_EQ(web.runtime->station().callsign(), QStringLiteral("DL0GP"));
    Chromium chromium;
    const QUrl devtools = chromium.start();
    ASSERT_TRUE(devtools.isValid()) << "chromium gave no DevTools address";
    DevTools page;
    ASSERT_TRUE(openConsole(page, devtools, web, 1280, 900));

    // Three frames from two stations: a position and a query from G4ABC and a status from M0XYZ-9.
    // The position is 51 degrees 31.20 minutes north, or 51.52, and 1 degree 58.10 minutes west,
    // or about 1.968.
    web.hear("G4ABC>APRS,WIDE1-1:!5131.20N/00158.10W-Home of G4ABC");
    web.hear("G4ABC>APRS,WIDE1-1::DL0GP    :?INFO{5");
    web.hear("M0XYZ-9>APRS:>On the road");

    // Found in the list by its callsign and shown on the map.
    page.eval(js("location.hash = '#heard'; true"));
    // Two rows for three frames, since the list has one row per callsign.
    ASSERT_TRUE(page.until(js("document.querySelectorAll('#heard-rows tr').length === 2")));
    // Setting a value from a script fires no event, so the input event is sent by hand. The filter
    // takes the beginning of a callsign in small letters.
    page.eval(js("const c = document.getElementById('heard-call'); c.value = 'g4a';"
                 "c.dispatchEvent(new Event('input')); true"));
    ASSERT_TRUE(page.until(js("document.querySelectorAll('#heard-rows tr').length === 1")));
    const QString row
        = page.eval(js("document.querySelector('#heard-rows tr').textContent")).toString();
    EXPECT_TRUE(row.contains(QLatin1String("G4ABC")) && row.contains(QLatin1String("?INFO")))
        << row.toStdString();
    // Distance and direction are reckoned from the station's own position to the one that G4ABC
    // sent.
    EXPECT_TRUE(row.contains(QLatin1String("3.1 km")) && row.contains(QLatin1String("NE")))
        << row.toStdString();
    page.eval(
        js("document.querySelector('#heard-rows button[data-action=\"map\"]').click(); true"));
    ASSERT_TRUE(page.until(js("location.hash === '#map?call=G4ABC'")));
    EXPECT_TRUE(page.until(js("[...document.querySelectorAll('#map .leaflet-tooltip.label-focus')]"
                              ".some(t => t.textContent === 'G4ABC')")));
    // Centred on it: its marker is in the middle of the map.
    EXPECT_TRUE(page.until(js("(() => { const m = document.querySelector('#map path.mk-focus');"
                              " const b = document.getElementById('map').getBoundingClientRect();"
                              " if (!m) return false; const r = m.getBoundingClientRect();"
                              " return Math.abs((r.left + r.right) / 2 - (b.left + b.right) / 2) "
                              "< 20 && Math.abs((r.top + r.bottom) / 2 - (b.top + b.bottom) / 2) "
                              "< 20; })()")));

    // Traffic filtered by type: only the status line, the raw line on demand.
    page.eval(js("location.hash = '#traffic'; true"));
    // The three frames heard and at least one that the station sent in answer to ?INFO.
    ASSERT_TRUE(page.until(js("document.querySelectorAll('#traffic-rows tr').length >= 4")));
    // A const declared in an evaluated script stays in the page's global scope until it is loaded
    // again, so this one needs another name than the c used above.
    page.eval(js("const s = document.getElementById('traffic-type'); s.value = 'status';"
                 "s.dispatchEvent(new Event('change')); true"));
    ASSERT_TRUE(page.until(js("(() => { const r = [...document.querySelectorAll('#traffic-rows "
                              "tr')]; return r.length === 1 && r[0].dataset.type === 'status'; "
                              "})()")));
    // The raw line is in the table but hidden by its style, hence the look at the computed style
    // and not at the text.
    EXPECT_EQ(page.eval(js("getComputedStyle(document.querySelector('#traffic-rows td.raw'))"
                           ".display"))
                  .toString(),
              QStringLiteral("none"));
    page.eval(js("document.getElementById('traffic-raw').click(); true"));
    // Read right after the click without a wait, so the raw line must be there already and merely
    // be shown.
    EXPECT_EQ(page.eval(js("document.querySelector('#traffic-rows td.raw').innerText")).toString(),
              QStringLiteral("M0XYZ-9>APRS:>On the road"));

    // A message from the reply box, acked by the stand-in station.
    QList<Packet> sent;
    QObject::connect(&web.runtime->station(), &Station::packetLogged,
                     [&sent](int, bool transmitted, const Packet &p) {
                         if (transmitted)
                             sent << p;
                     });
    // The page looks for acks by itself every 3 s: its timers run ten times
    // as fast meanwhile, as a clock of the test's own.
    page.eval(js("window.gpSetInterval = window.setInterval; window.setInterval ="
                 " (f, ms, ...a) => gpSetInterval(f, ms / 10, ...a); true"));
    // Opened after the timers are swapped, because one that is already running keeps its period.
    // The 3000 ms between two looks become 300 ms.
    page.eval(js("location.hash = '#talk?call=G4ABC'; true"));
    // The query heard earlier belongs to this conversation, so its presence shows that the history
    // has been loaded.
    ASSERT_TRUE(
        page.until(js("document.getElementById('talk-lines').textContent.includes('?INFO')")));
    page.eval(js("document.getElementById('talk-text').value = 'The cafe opens at ten';"
                 "document.getElementById('talk-form').requestSubmit(); true"));
    // The station gives the message its number when it sends it, and the ack must quote it. So the
    // number is read from the transmitted packet.
    QString number;
    ASSERT_TRUE(waitFor([&] {
        // Looks through everything sent so far on each turn. Packets that are not messages fail to
        // parse and are passed over, and both addressee and text must match.
        for (const Packet &p : sent)
            if (const auto m = aprs::parseMessage(p.info))
                if (m->addressee == QLatin1String("G4ABC")
                    && m->text == QLatin1String("The cafe opens at ten"))
                    number = m->number;
        return !number.isEmpty();
    })) << page.eval(js("document.getElementById('talk-error').textContent"))
               .toString()
               .toStdString();
    // An expression for the line of our message, undefined until the page has drawn it. The empty
    // dataset put in its place below makes the comparison false instead of throwing.
    const QString ours = js("[...document.querySelectorAll('#talk-lines li.ours')].find(l => "
                            "l.textContent.includes('The cafe opens at ten'))");
    // Seen as waiting before the ack is sent, so the later "acked" is known to come from the ack.
    ASSERT_TRUE(
        page.until(QStringLiteral("(%1 || {dataset: {}}).dataset.state === 'waiting'").arg(ours)));
    // An ack is itself a message: "ack" and the number with no blank between, so number 7 would be
    // answered with ack7.
    web.hear("G4ABC>APRS::DL0GP    :ack" + number.toLatin1());
    EXPECT_TRUE(page.until(
        QStringLiteral("(%1 || {dataset: {}}).dataset.state === 'acked'").arg(ours), 20000));
    // The timers get their usual pace back before the layout checks. This concerns timers started
    // from here on.
    page.eval(js("window.setInterval = gpSetInterval; true"));

    // Every page at a laptop's and a phone's width, once it has settled:
    // nothing wider than the window.
    ASSERT_TRUE(page.eval(js(countRequests)).toBool());
    for (const auto &[w, h] : {std::pair{1280, 900}, std::pair{390, 844}}) {
        // The narrow size is also declared as mobile, so the page's viewport settings apply as
        // they would on a phone.
        page.send(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                  {{QStringLiteral("width"), w},
                   {QStringLiteral("height"), h},
                   {QStringLiteral("deviceScaleFactor"), 1},
                   {QStringLiteral("mobile"), w < 600}});
        for (const char *p :
             {"status", "traffic", "map", "heard", "talk", "objects", "setup", "statistics"}) {
            // Changing the hash keeps the document, so the request counter installed above stays
            // in place through the whole loop.
            page.eval(QStringLiteral("location.hash = '#%1'; true").arg(QLatin1String(p)));
            ASSERT_TRUE(page.until(QStringLiteral("!document.getElementById('page-%1').hidden")
                                       .arg(QLatin1String(p))));
            // The first look cannot count, since last starts at -1: looks at 0, 20, 40 and 60 ms
            // give same as 0, 1, 2 and 3, and the fourth resolves. An open request, an unfinished
            // image or a new width starts the count again. A page that does not settle runs into
            // the 20 s of send() and fails here.
            ASSERT_TRUE(page.eval(js(settled)).toBool()) << p << " at " << w << " px";
            const QJsonObject size
                = page.eval(js("({doc: document.documentElement.scrollWidth, win: innerWidth})"))
                      .toObject();
            // A document wider than the window would have to be scrolled sideways.
            EXPECT_LE(size.value(QStringLiteral("doc")).toInt(),
                      size.value(QStringLiteral("win")).toInt())
                << p << " at " << w << " px";
        }
    }
}

TEST(WebBrowser, PageTextsInGermanAndFrenchFromAcceptLanguage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
        GTEST_SKIP() << "chromium is not installed";
    WebFixture web;
    ASSERT_TRUE(web.started());
    Chromium chromium;
    const QUrl devtools = chromium.start();
    ASSERT_TRUE(devtools.isValid()) << "chromium gave no DevTools address";
    DevTools page;
    ASSERT_TRUE(openConsole(page, devtools, web, 1280, 900));
    // Every text of the page as served (text nodes, screen reader labels)
    // has both translations, but the program's name.
    const QJsonObject checked
        = page
              .eval(js(
                  "Promise.all([import('/static/js/i18n.js'), fetch('/').then(r => r.text())])"
                  ".then(([m, html]) => {"
                  " const doc = new DOMParser().parseFromString(html, 'text/html');"
                  " const out = []; let n = 0; const w = doc.createTreeWalker(doc.body,"
                  " NodeFilter.SHOW_TEXT);"
                  " const keys = [];"
                  " for (let n = w.nextNode(); n; n = w.nextNode()) keys.push(n.nodeValue);"
                  " for (const e of doc.querySelectorAll('[aria-label]'))"
                  "   keys.push(e.getAttribute('aria-label'));"
                  " for (const raw of keys) {"
                  "  const k = raw.replace(/\\s+/g, ' ').trim();"
                  "  if (!/[a-z]{2}/.test(k) || k === 'UI-Guidepost') continue;"
                  "  n += 1;"
                  "  for (const l of ['de', 'fr']) if (!m.books_[l][k]) out.push(l + ': ' + k); }"
                  " return {out, n}; })"))
              .toObject();
    // Guards against an empty pass: if the walk found no texts, nothing would be missing either.
    // Texts without two small letters in a row, such as bare numbers, are not counted.
    EXPECT_GT(checked.value(QStringLiteral("n")).toInt(), 100);
    // Each entry names the language and the text, as in "de: " and the English words, so a failure
    // lists what lacks a translation.
    QStringList texts;
    for (const QJsonValue &v : checked.value(QStringLiteral("out")).toArray())
        texts << v.toString();
    EXPECT_TRUE(texts.isEmpty()) << texts.join(u'\n').toStdString();

    // For each language the header, the word on the map link and one label of the status counters.
    // The labels may hold UTF-8, hence fromUtf8() below.
    for (const auto &[language, map, counter] :
         {std::tuple{"de-DE,de;q=0.9", "Karte", "Pakete empfangen"},
          std::tuple{"fr-FR,fr;q=0.9,en;q=0.5", "Carte", "Paquets reçus"}}) {
        page.send(QStringLiteral("Network.enable"));
        // Applies to the requests from here on and replaces the headers of the round before, so
        // French does not arrive together with German.
        page.send(QStringLiteral("Network.setExtraHTTPHeaders"),
                  {{QStringLiteral("headers"),
                    QJsonObject{{QStringLiteral("Accept-Language"), QLatin1String(language)}}}});
        // The language is chosen by a request header, so the page has to be requested again. The
        // old page may still answer for a moment, but the wait for another word cannot pass on it.
        page.send(QStringLiteral("Page.reload"));
        ASSERT_TRUE(page.until(QStringLiteral("document.querySelector('#nav a[data-page=\"map\"]')"
                                              ".textContent === '%1'")
                                   .arg(QString::fromUtf8(map))))
            << language;
        // The counters are filled in by script once the data is there, so this also covers texts
        // that are not in the page as served.
        EXPECT_TRUE(page.until(QStringLiteral("document.getElementById('st-counters').textContent"
                                              ".includes('%1')")
                                   .arg(QString::fromUtf8(counter))))
            << language;
    }
}
