// The web console over HTTP: every endpoint, every refusal, and every edit
// compared with what the windows leave in the files.

#include "core/guidepostcore.h"
#include "core/options.h"
#include "core/stationchanges.h"
#include "history/history.h"
#include "history/historyrecorder.h"
#include "map/calibration.h"
#include "map/projection.h"
#include "objects/objectstore.h"
#include "overlay/overlay.h"
#include "station/ports/loopbackport.h"
#include "station/ports/portdescription.h"
#include "station/station.h"
#include "station/stationmap.h"
#include "support/kissframes.h"
#include "support/waitfor.h"
#include "web/webserver.h"
#include "webfixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QWebSocket>

#include <atomic>
#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// Four tests walk this list: refused with 401 before login, 200 after it, 200 without login when
// the pages are public, and HEAD against GET. An entry therefore has to answer a plain GET with
// 200 on a freshly started fixture, which is why the map and conversation paths carry valid
// parameters.
const QStringList readPaths = {
    QStringLiteral("/api/status"),
    QStringLiteral("/api/traffic"),
    QStringLiteral("/api/statistics"),
    QStringLiteral("/api/objects"),
    QStringLiteral("/api/objects/export"),
    QStringLiteral("/api/map?w=100&h=50"),
    QStringLiteral("/api/map/pointer?x=1&y=1&w=100&h=50"),
    QStringLiteral("/api/map/image"),
    QStringLiteral("/api/setup"),
    QStringLiteral("/metrics"),
    QStringLiteral("/api/heard"),
    QStringLiteral("/api/statistics/stations"),
    QStringLiteral("/api/conversation?call=G4ABC"),
};
// These are posted with an empty object and no session. /api/setup stands in both lists because
// GET reads it and POST changes it. /api/login is left out, since it has to work without a
// session.
const QStringList changePaths = {
    QStringLiteral("/api/objects/add"),    QStringLiteral("/api/objects/rename"),
    QStringLiteral("/api/objects/text"),   QStringLiteral("/api/objects/delete"),
    QStringLiteral("/api/objects/import"), QStringLiteral("/api/map/place"),
    QStringLiteral("/api/setup"),          QStringLiteral("/api/setup/station"),
    QStringLiteral("/api/logout"),         QStringLiteral("/api/message"),
};

// The defaults form an object that the server accepts, so a test that spoils one argument knows
// which check refused it.
QJsonObject addBody(const char *name, const char *text = "The Local Shop",
                    const char *lat = "5241.00N", const char *lon = "00230.00W")
{
    return {{QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("text"), QString::fromUtf8(text)},
            {QStringLiteral("lat"), QString::fromLatin1(lat)},
            {QStringLiteral("lon"), QString::fromLatin1(lon)}};
}

// A reply without an "error" member gives an empty string here, so a comparison with an expected
// message fails in the ordinary way and needs no check of its own.
QString error(const HttpReply &r)
{
    return r.json.value(QStringLiteral("error")).toString();
}

} // namespace

// The refusals are tried first, because the fixture carries its session along after login() and
// the same paths are then expected to answer.
TEST(WebServer, EveryPageNeedsALoginAndTheShellDoesNot)
{
    WebFixture web;
    ASSERT_TRUE(web.started());
    for (const QString &p : readPaths) {
        const HttpReply r = web.get(p);
        EXPECT_EQ(r.status, 401) << p.toStdString();
        EXPECT_EQ(error(r), QStringLiteral("Log in first")) << p.toStdString();
    }
    // The empty body would not pass the checks of these endpoints. Getting 401 instead of 400
    // shows that the login is checked before the body is looked at.
    for (const QString &p : changePaths)
        EXPECT_EQ(web.post(p, {}).status, 401) << p.toStdString();
    for (const char *p : {"/", "/static/app.js", "/static/style.css", "/api/session"})
        EXPECT_EQ(web.get(QString::fromLatin1(p)).status, 200) << p;
    const HttpReply page = web.get(QStringLiteral("/"));
    // The policy keeps the browser from loading scripts and other content from foreign origins,
    // and DENY keeps the page out of frames on other sites.
    EXPECT_TRUE(page.header("Content-Security-Policy").contains("default-src 'self'"));
    EXPECT_EQ(page.header("X-Frame-Options"), "DENY");
    // An unknown path is 404 even without a session; it is not hidden behind the 401 that the
    // known paths give.
    EXPECT_EQ(web.get(QStringLiteral("/nothing")).status, 404);

    ASSERT_TRUE(web.login());
    // The second get() in the message runs only when the expectation fails, because gtest
    // evaluates the streamed part on failure alone.
    for (const QString &p : readPaths)
        EXPECT_EQ(web.get(p).status, 200) << p.toStdString() << web.get(p).text();
}

// Goes through one login history in order: a failure, the right password too early, a malformed
// body, the right password after the wait, then logout. The steps depend on each other through the
// failure count and the clock.
TEST(WebServer, LoginCookieIsHttpOnlyStrictAndFailuresSlowDown)
{
    WebFixture web;
    ASSERT_TRUE(web.started());
    // The console's clock, moved on instead of waited for (read on the web's thread).
    std::atomic<qint64> now{1'000'000};
    // Set before the first login, so that the failure and the wait that follows are measured on
    // the same clock. The value is atomic because the test moves it while another thread reads it.
    web.console->server()->auth().clock = [&now] { return now.load(); };
    const HttpReply wrong = web.post(QStringLiteral("/api/login"),
                                     {{QStringLiteral("password"), QStringLiteral("nope")}}, false);
    EXPECT_EQ(wrong.status, 401);
    EXPECT_TRUE(wrong.header("Set-Cookie").isEmpty());
    // The clock has not moved since the failure, so even the right password is turned away with
    // 429. Accepting it here would let a guesser learn that a guess was right in spite of the
    // delay.
    const HttpReply soon = web.post(QStringLiteral("/api/login"),
                                    {{QStringLiteral("password"), WebFixture::password}}, false);
    EXPECT_EQ(soon.status, 429);
    EXPECT_FALSE(soon.header("Retry-After").isEmpty());
    EXPECT_TRUE(error(soon).startsWith(QLatin1String("Too many failed logins")));
    // A body that cannot be parsed gets 400 although the wait is still running, so the format is
    // checked before the delay is applied.
    EXPECT_EQ(
        web.postRaw(QStringLiteral("/api/login"), "not json", "application/json", false).status,
        400);

    // Moves the clock from 1'000'000 to 1'001'100, which is enough to end the wait after one wrong
    // password.
    now += 1100;
    const HttpReply in = web.post(QStringLiteral("/api/login"),
                                  {{QStringLiteral("password"), WebFixture::password}}, false);
    ASSERT_EQ(in.status, 200);
    // HttpOnly keeps page scripts from reading the session cookie. SameSite=Strict keeps the
    // browser from sending it with requests that another site starts.
    const QByteArray cookie = in.header("Set-Cookie");
    EXPECT_TRUE(cookie.startsWith("gp_session="));
    EXPECT_TRUE(cookie.contains("HttpOnly"));
    EXPECT_TRUE(cookie.contains("SameSite=Strict"));
    // Neither the hash nor the password ever goes to the browser.
    const QByteArray hash = TestDirs::read(web.dirs.hostDir() + QStringLiteral("uiview32.ini"));
    // Skips the nine characters of "PASSWORD=" and cuts at the carriage return that ends the line.
    // This takes the first PASSWORD= in the file, so no other key of that name may stand before
    // it.
    const QByteArray key = hash.mid(hash.indexOf("PASSWORD=") + 9).split('\r').first();
    for (const char *p : {"/api/session", "/api/setup", "/api/status", "/"}) {
        const HttpReply r = web.get(QString::fromLatin1(p));
        // The stored value has several fields separated by '$'. Searching for the last field alone
        // also catches a reply that gives away that part without the rest.
        EXPECT_FALSE(r.body.contains(key.split('$').last())) << p;
        EXPECT_FALSE(r.body.contains(WebFixture::password.toLatin1())) << p;
    }

    // This test logged in with a plain post instead of web.login(), so the token from the reply
    // has to be put into the fixture by hand before logout can be posted with it.
    const QByteArray csrf = in.json.value(QStringLiteral("csrf")).toString().toLatin1();
    web.csrf = csrf;
    EXPECT_EQ(web.post(QStringLiteral("/api/logout"), {}).status, 200);
    EXPECT_EQ(web.get(QStringLiteral("/api/status")).status, 401);
}

// Each refusal is followed by a look at the object file or the store, since a right status alone
// would not show that nothing was changed.
TEST(WebServer, ForgedAndOversizeRequestsChangeNothing)
{
    WebFixture web;
    ASSERT_TRUE(web.login());
    const QByteArray goodCsrf = web.csrf;
    // The session is valid here and the last argument leaves the token out, so 403 comes from the
    // missing token and not from a missing login.
    EXPECT_EQ(web.post(QStringLiteral("/api/objects/add"), addBody("SHOP"), false).status, 403);
    // One character changed (a token may begin with "0" itself).
    web.csrf = (goodCsrf.startsWith('0') ? "1" : "0") + goodCsrf.mid(1);
    const HttpReply forged = web.post(QStringLiteral("/api/objects/add"), addBody("SHOP"));
    EXPECT_EQ(forged.status, 403);
    EXPECT_TRUE(error(forged).contains(QLatin1String("CSRF")));
    // The object file comes into being with the first saved object, so its absence shows that
    // neither request got as far as saving.
    EXPECT_FALSE(QFile::exists(web.objectFile()));
    web.csrf = goodCsrf;

    QJsonObject big = addBody("SHOP");
    // The text alone is maxBody characters long. With the other members and the JSON punctuation
    // around it the body is certain to exceed the bound.
    big.insert(QStringLiteral("text"), QString(WebServer::maxBody, u'x'));
    const HttpReply tooBig = web.post(QStringLiteral("/api/objects/add"), big);
    EXPECT_EQ(tooBig.status, 413);
    EXPECT_FALSE(QFile::exists(web.objectFile()));

    // "[1,2]" is well-formed JSON but an array. It has to be refused as well, because the handlers
    // look their values up by member name.
    const HttpReply notJson = web.postRaw(QStringLiteral("/api/objects/add"), "[1,2]",
                                          "application/json");
    EXPECT_EQ(notJson.status, 400);
    EXPECT_EQ(error(notJson), QStringLiteral("The request is not a JSON object"));

    // Far past the bound the connection is cut before the body is kept.
    const HttpReply huge = web.postRaw(QStringLiteral("/api/objects/import?name=a.pos"),
                                       QByteArray(3 * WebServer::maxUpload, 'x'),
                                       "application/octet-stream");
    // No exact status is expected: when the connection is cut during the upload, there may be no
    // reply to read. What counts is that it did not succeed and that the store is still empty.
    EXPECT_NE(huge.status, 200);
    EXPECT_EQ(web.runtime->core().store.count(), 0);
    // The server still serves.
    EXPECT_EQ(web.get(QStringLiteral("/api/status")).status, 200);
}

// One run of edits on the same store, where each step builds on the file left by the one before.
// The file is compared byte by byte, so order, quoting, upper case and line ends are all part of
// what is checked.
TEST(WebServer, ObjectEditsCheckAsTheWindowsAndSaveAsTheyDo)
{
    WebFixture web;
    ASSERT_TRUE(web.login());
    GuidepostCore &core = web.runtime->core();
    // Counts the store's signals from here on. The refused requests must not add to it, so the
    // total is compared with the number of successful edits further down.
    int changedSignals = 0;
    QObject::connect(&core.store, &ObjectStore::changed, [&changedSignals] { ++changedSignals; });

    struct Bad
    {
        QJsonObject body;
        const char *message;
    };
    // Each row spoils one thing. "TWO WORD" has exactly 8 characters and so passes the length
    // check, "5299.00N" has 99 minutes, and "0023.00W" has too few digits for a longitude.
    const Bad bad[] = {
        {addBody("TOOLONGNAME"), "Name length is too long, 8 characters maximum"},
        {addBody("TWO WORD"), "No Spaces Allowed in command name"},
        {addBody(""), "No name given: nothing placed"},
        {addBody("SHOP", "x", "5299.00N"), "Latitude Format Like 5241.00N"},
        {addBody("SHOP", "x", "5241.00N", "0023.00W"), "Longitude Format Like 00230.00W"},
        {addBody("SHOP", "line\nbreak"),
         "Names and texts cannot hold line breaks or control characters"},
    };
    for (const Bad &b : bad) {
        const HttpReply r = web.post(QStringLiteral("/api/objects/add"), b.body);
        EXPECT_EQ(r.status, 400) << b.message;
        EXPECT_EQ(error(r), QString::fromUtf8(b.message));
    }
    EXPECT_FALSE(QFile::exists(web.objectFile()));

    // The name is sent in lower case and saved as SHOP. The duplicate and rename checks below rely
    // on this, as they compare names in upper case.
    ASSERT_EQ(web.post(QStringLiteral("/api/objects/add"), addBody("shop")).status, 200);
    ASSERT_EQ(web.post(QStringLiteral("/api/objects/add"),
                       addBody("PUB", "The Red Lion", "5130.00N", "00010.00E"))
                  .status,
              200);
    EXPECT_EQ(TestDirs::read(web.objectFile()),
              QByteArray("\"SHOP\",\"The Local Shop\",\"5241.00N\",\"00230.00W\"\r\n"
                         "\"PUB\",\"The Red Lion\",\"5130.00N\",\"00010.00E\"\r\n"));
    const HttpReply dup = web.post(QStringLiteral("/api/objects/add"), addBody("SHOP"));
    EXPECT_EQ(dup.status, 400);
    EXPECT_EQ(error(dup), QStringLiteral("Name already in use, please pick another name"));

    // "shop" meets the saved SHOP, so the new name is put into upper case before it is compared.
    // Rename has its own message for a used name, different from the one that add gives.
    const HttpReply used = web.post(QStringLiteral("/api/objects/rename"),
                                    {{QStringLiteral("name"), QStringLiteral("PUB")},
                                     {QStringLiteral("newName"), QStringLiteral("shop")}});
    EXPECT_EQ(used.status, 400);
    EXPECT_EQ(error(used), QStringLiteral("Name already used, edit aborted"));
    // A name that is not in the store gives 404, unlike bad input, which gives 400.
    EXPECT_EQ(web.post(QStringLiteral("/api/objects/rename"),
                       {{QStringLiteral("name"), QStringLiteral("NONE")},
                        {QStringLiteral("newName"), QStringLiteral("X")}})
                  .status,
              404);
    ASSERT_EQ(web.post(QStringLiteral("/api/objects/rename"),
                       {{QStringLiteral("name"), QStringLiteral("PUB")},
                        {QStringLiteral("newName"), QStringLiteral("inn")}})
                  .status,
              200);
    // 70 characters go in and 55 are saved: a text that is too long is cut, not refused. The
    // expected file below is built from 55 characters for this reason.
    const QString longText(70, u't');
    ASSERT_EQ(web.post(QStringLiteral("/api/objects/text"),
                       {{QStringLiteral("name"), QStringLiteral("INN")},
                        {QStringLiteral("text"), longText}})
                  .status,
              200);
    // INN stands where PUB stood, with PUB's position, so rename and text change the entry in
    // place and do not move it to the end.
    EXPECT_EQ(TestDirs::read(web.objectFile()),
              "\"SHOP\",\"The Local Shop\",\"5241.00N\",\"00230.00W\"\r\n\"INN\",\""
                  + QByteArray(55, 't') + "\",\"5130.00N\",\"00010.00E\"\r\n");
    ASSERT_EQ(web.post(QStringLiteral("/api/objects/delete"),
                       {{QStringLiteral("name"), QStringLiteral("SHOP")}})
                  .status,
              200);
    EXPECT_EQ(TestDirs::read(web.objectFile()),
              "\"INN\",\"" + QByteArray(55, 't') + "\",\"5130.00N\",\"00010.00E\"\r\n");
    // Two adds, one rename, one text and one delete make five. A refused request that signalled a
    // change, or an edit that signalled twice, would show here.
    EXPECT_EQ(changedSignals, 5);

    const HttpReply list = web.get(QStringLiteral("/api/objects"));
    ASSERT_EQ(list.json.value(QStringLiteral("objects")).toArray().size(), 1);
    EXPECT_EQ(list.json.value(QStringLiteral("objects"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("name"))
                  .toString(),
              QStringLiteral("INN"));

    // Overlay: the export is the windows' export, the import their import.
    const HttpReply exported = web.get(QStringLiteral("/api/objects/export"));
    // The store is exported directly and compared with what came over HTTP, so the two cannot
    // drift apart in format without failing here.
    EXPECT_EQ(exported.body, overlayFileBytes(core.store));
    EXPECT_TRUE(exported.header("Content-Disposition").contains("attachment"));
    // A heading line, then SHOP with its position and an empty text line. SHOP was deleted above,
    // so the import brings it in as a new object and the message reports 1.
    const QByteArray overlay("*UI-Guidepost Generated Overlay "
                             "File\r\nSHOP!5241.00N/00230.00W-UI-Guidepost Created\r\nSHOP>\r\n");
    const HttpReply imported = web.postRaw(QStringLiteral("/api/objects/import?name=shops.pos"),
                                           overlay, "application/octet-stream");
    ASSERT_EQ(imported.status, 200) << imported.text();
    EXPECT_TRUE(
        imported.json.value(QStringLiteral("message")).toString().contains(QLatin1String("1")));
    EXPECT_TRUE(TestDirs::read(web.objectFile()).contains("\"SHOP\""));

    // While the Objects editor window is open, the web waits.
    core.setObjectsEditorOpen(true);
    const HttpReply refused = web.post(QStringLiteral("/api/objects/delete"),
                                       {{QStringLiteral("name"), QStringLiteral("INN")}});
    EXPECT_EQ(refused.status, 409);
    EXPECT_TRUE(error(refused).contains(QLatin1String("Objects editor window is open")));
    EXPECT_EQ(web.post(QStringLiteral("/api/objects/add"), addBody("CAFE")).status, 409);
    EXPECT_EQ(web.postRaw(QStringLiteral("/api/objects/import?name=s.pos"), overlay,
                          "application/octet-stream")
                  .status,
              409);
    core.setObjectsEditorOpen(false);
}

// The test works out the calibration on its own for the same map file and size, then expects the
// pointer, the placed object and the drawn object to agree with it.
TEST(WebServer, MapPositionsAndPlacingUseTheWindowsCalibration)
{
    WebFixture web;
    ASSERT_TRUE(web.login());
    const QString mapFile = web.runtime->station().map()->mapFile();
    ASSERT_FALSE(mapFile.isEmpty());
    const int w = 2048, h = 1024;
    MapState m;
    ASSERT_TRUE(loadMapInfo(m, mapFile));
    // The picture size has to be in the state before the scale is computed from it. The requests
    // send the same w and h, otherwise the two calibrations would describe different pictures.
    m.mapExtentX = w;
    m.mapExtentY = h;
    computeMapScale(m);

    const HttpReply pointer = web.get(
        QStringLiteral("/api/map/pointer?x=1000&y=200&w=%1&h=%2").arg(w).arg(h));
    ASSERT_EQ(pointer.status, 200);
    const PointerReadout expected = pointerReadout(m, 1000, 200);
    EXPECT_EQ(pointer.json.value(QStringLiteral("caption")).toString(), expected.caption);

    // The same point as in the pointer request, so the saved position must be exactly the text
    // that the readout shows for it.
    const QJsonObject place{{QStringLiteral("x"), 1000},
                            {QStringLiteral("y"), 200},
                            {QStringLiteral("w"), w},
                            {QStringLiteral("h"), h},
                            {QStringLiteral("name"), QStringLiteral("cafe")},
                            {QStringLiteral("text"), QStringLiteral("Tea and cake")}};
    ASSERT_EQ(web.post(QStringLiteral("/api/map/place"), place).status, 200);
    EXPECT_EQ(TestDirs::read(web.objectFile()),
              QStringLiteral("\"CAFE\",\"Tea and cake\",\"%1\",\"%2\"\r\n")
                  .arg(expected.pointerLatText, expected.pointerLonText)
                  .toLatin1());

    const HttpReply drawn = web.get(QStringLiteral("/api/map?w=%1&h=%2").arg(w).arg(h));
    EXPECT_TRUE(drawn.json.value(QStringLiteral("calibrated")).toBool());
    const QJsonArray objects = drawn.json.value(QStringLiteral("objects")).toArray();
    ASSERT_EQ(objects.size(), 1);
    // The drawn place is compared with the projection of the saved text, not with 1000 and 200.
    // The text holds hundredths of a minute, and that rounding can move the point to a
    // neighbouring pixel.
    const auto at = projectObject(m, expected.pointerLatText, expected.pointerLonText);
    ASSERT_TRUE(at);
    EXPECT_EQ(objects.at(0).toObject().value(QStringLiteral("x")).toInt(), at->x());
    EXPECT_EQ(objects.at(0).toObject().value(QStringLiteral("y")).toInt(), at->y());

    QJsonObject off = place;
    // The picture is 2048 wide, so x = 2053 lies outside it, while the other values stay as in the
    // request that was accepted.
    off.insert(QStringLiteral("x"), w + 5);
    EXPECT_EQ(error(web.post(QStringLiteral("/api/map/place"), off)),
              QStringLiteral("The point is not on the map"));
    // A width of zero is refused before it can reach a scale computation.
    EXPECT_EQ(web.get(QStringLiteral("/api/map?w=0&h=5")).status, 400);
    const HttpReply image = web.get(QStringLiteral("/api/map/image"));
    EXPECT_EQ(image.status, 200);
    EXPECT_TRUE(image.body.startsWith("\xff\xd8")); // the world map is a JPEG
}

// The third argument of the fixture adds lines to the station's settings file. Here it gives the
// station a passcode, so there is something that the reply must leave out.
TEST(WebServer, SetupChecksAsTheWindowAndNeverShowsSecrets)
{
    WebFixture web({}, {QStringLiteral("loopback")}, "\r\n[APRS-IS]\r\nPASSCODE=12345\r\n");
    ASSERT_TRUE(web.login());
    const HttpReply setup = web.get(QStringLiteral("/api/setup"));
    ASSERT_EQ(setup.status, 200);
    // The browser learns through a flag that a passcode is set, but not its value. "PBKDF2" is how
    // the stored login begins, so its absence shows that the password entry is not sent either.
    EXPECT_FALSE(setup.body.contains("12345"));
    EXPECT_TRUE(setup.json.value(QStringLiteral("station"))
                    .toObject()
                    .value(QStringLiteral("aprsIsPasscodeSet"))
                    .toBool());
    EXPECT_FALSE(setup.body.contains("PBKDF2"));

    // guidepost.ini holds the add-on's own settings. The station's settings are in uiview32.ini
    // and are changed through /api/setup/station instead.
    const QString ini = web.dirs.appDir() + QStringLiteral("/guidepost.ini");
    const QByteArray before = TestDirs::read(ini);
    struct Bad
    {
        const char *key;
        const char *value;
        const char *message;
    };
    // The callsigns have 10 and 11 characters against a maximum of 9, and the text has 48 against
    // 36. In the last row the line break would otherwise add a second CALLSIGN line to the file.
    const Bad bad[] = {
        {"CALLSIGN", "G4ABCDEFGH", "Callsign is a maximum length of 9"},
        {"INFO_OBJECT_CALL", "GUIDEPOST12", "Callsign is a maximum length of 9"},
        {"GUIDEPOST_LAT", "52.41N",
         "The latitude \"52.41N\" is not an APRS position like 5241.00N (degrees, minutes "
         "with two decimals, N or S)"},
        {"GUIDEPOST_LON", "9999.00W",
         "The longitude \"9999.00W\" is not an APRS position like 00230.00W (three digits of "
         "degrees, minutes with two decimals, E or W)"},
        {"INFO_OBJECT_TEXT", "Msg ?INFO to $CALLSIGN for commands, please, now",
         "The Guidepost text is a maximum length of 36 characters"},
        {"DEFAULT_PATH", "WIDE1-1\r\nCALLSIGN=EVIL",
         "Settings cannot hold line breaks or control characters"},
    };
    for (const Bad &b : bad) {
        const HttpReply r = web.post(QStringLiteral("/api/setup"),
                                     {{QLatin1String(b.key), QString::fromLatin1(b.value)}});
        EXPECT_EQ(r.status, 400) << b.key;
        EXPECT_EQ(error(r), QString::fromLatin1(b.message)) << b.key;
    }
    EXPECT_EQ(TestDirs::read(ini), before);

    // Spaces around the callsign are removed, callsign and path go to upper case, and the JSON
    // false is saved as the word FALSE. A text without $CALLSIGN is accepted, and the message
    // merely points it out.
    const HttpReply ok = web.post(QStringLiteral("/api/setup"),
                                  {{QStringLiteral("CALLSIGN"), QStringLiteral(" g4abc ")},
                                   {QStringLiteral("GUIDEPOST_LAT"), QStringLiteral("5241.00N")},
                                   {QStringLiteral("GUIDEPOST_LON"), QStringLiteral("00230.00W")},
                                   {QStringLiteral("INFO_OBJECT_TEXT"), QStringLiteral("Ask me")},
                                   {QStringLiteral("DEFAULT_PATH"), QStringLiteral("wide2-2")},
                                   {QStringLiteral("BROADCAST_ENABLED"), false}});
    ASSERT_EQ(ok.status, 200) << ok.text();
    EXPECT_EQ(ok.json.value(QStringLiteral("message")).toString(),
              QStringLiteral("$CALLSIGN not found in text no callsign substitution will be done"));
    const QByteArray after = TestDirs::read(ini);
    // The line end is part of each search, so a value with something left over behind it would not
    // match. The order of the lines in the file is left open.
    for (const char *line :
         {"CALLSIGN=G4ABC\r\n", "GUIDEPOST_LAT=5241.00N\r\n", "GUIDEPOST_LON=00230.00W\r\n",
          "DEFAULT_PATH=WIDE2-2\r\n", "BROADCAST_ENABLED=FALSE\r\n", "INFO_OBJECT_TEXT=Ask me\r\n"})
        EXPECT_TRUE(after.contains(line)) << line << "\n" << after.toStdString();
    // The running settings must follow as well; a change that reached the file alone would take
    // effect only at the next start.
    const Settings &s = web.runtime->core().settings;
    EXPECT_EQ(s.CALLSIGN, QStringLiteral("G4ABC"));
    EXPECT_EQ(s.DEFAULT_PATH, QStringLiteral("WIDE2-2"));
    EXPECT_EQ(s.BROADCAST_ENABLED, QStringLiteral("FALSE"));
}

// Changes the callsign and port of a running station and follows both sides of the change: what
// leaves the old port before it, and what arrives on the new one after it.
TEST(WebServer, StationSetupIsSavedAndTheStationTransmitsAsTheNewCallsign)
{
    // No --port: the station runs on the ports saved in its settings.
    WebFixture web({}, {}, "\r\n[APRS-IS]\r\nPASSCODE=12345\r\n");
    ASSERT_TRUE(web.login());
    // The test plays the TNC itself, and its description serves as the port to be saved. What the
    // station sends there collects in tnc.in.
    KissTnc tnc;
    const QString port = tnc.description();
    const QString stationIni = web.dirs.hostDir() + QStringLiteral("uiview32.ini");
    // What the station before the change sends: its service object goes off
    // the air under its callsign.
    QStringList before;
    // Connected before the change is posted, because the old station's last packets go out while
    // that request is being handled.
    QObject::connect(web.runtime->station().loopback(), &LoopbackPort::transmitted,
                     [&before](const Packet &p) { before << QString::fromLatin1(toTnc2(p)); });

    // The callsign has spaces and lower case and the latitude a small n, and all are saved in the
    // normal form. The empty passcode means no change, so 12345 must still be in the file
    // afterwards.
    const HttpReply ok = web.post(QStringLiteral("/api/setup/station"),
                                  {{QStringLiteral("callsign"), QStringLiteral(" dl0gp-10 ")},
                                   {QStringLiteral("latitude"), QStringLiteral("5241.00n")},
                                   {QStringLiteral("longitude"), QStringLiteral("00230.00W")},
                                   {QStringLiteral("ports"), QJsonArray{port}},
                                   {QStringLiteral("path"), QStringLiteral("wide2-2")},
                                   {QStringLiteral("aprsIsFilter"), QStringLiteral("r/52/-2/50")},
                                   {QStringLiteral("aprsIsPasscode"), QString()}});
    ASSERT_EQ(ok.status, 200) << ok.text();
    EXPECT_TRUE(
        ok.json.value(QStringLiteral("message")).toString().contains(QLatin1String("DL0GP-10")));
    const QByteArray ini = TestDirs::read(stationIni);
    for (const QByteArray &line :
         {QByteArray("CALLSIGN=DL0GP-10\r\n"), QByteArray("LATITUDE=5241.00N\r\n"),
          "PORT1=" + port.toLatin1() + "\r\n", QByteArray("PATH=WIDE2-2\r\n"),
          QByteArray("FILTER=r/52/-2/50\r\n"), QByteArray("PASSCODE=12345\r\n")})
        EXPECT_TRUE(ini.contains(line)) << line.toStdString() << "\n" << ini.toStdString();
    // The station's part of the file is written anew around the web login. A second [HTTP] section
    // or a lost password would lock the owner out at the next start.
    EXPECT_EQ(ini.count("[HTTP]"), 1);
    EXPECT_TRUE(ini.contains("PASSWORD=PBKDF2-SHA256$")) << "the login stays";
    // Qt keeps one hex digit for each class of user: the last is for others and the one before it
    // for the group. The mask 0x0077 thus requires that neither can read, write or execute the
    // file.
    EXPECT_EQ(QFile::permissions(stationIni) & 0x0077, 0);
    // In an APRS object report the name takes nine characters, and the character behind it is '*'
    // for a live object and '_' for a killed one. "GUIDEPOST" fills all nine, so this looks for
    // exactly one withdrawal, sent under the old callsign.
    EXPECT_TRUE(before.filter(QRegularExpression(QStringLiteral("^NOCALL>.*:;GUIDEPOST_"))).size()
                == 1)
        << before.join(u'\n').toStdString();
    // One callsign: the add-on's follows, as after the window's OK.
    EXPECT_EQ(web.runtime->core().settings.CALLSIGN, QStringLiteral("DL0GP-10"));

    // The station runs on the new port and sends the service object as DL0GP-10.
    ASSERT_TRUE(waitFor([&] { return !kissPackets(tnc.in).isEmpty(); }));
    const Packet sent = kissPackets(tnc.in).first();
    EXPECT_EQ(sent.source, "DL0GP-10");
    EXPECT_TRUE(sent.info.contains("Msg ?INFO to DL0GP-10 for commands")) << sent.info.constData();

    // The console follows the new station: its status and its history.
    const HttpReply status = web.get(QStringLiteral("/api/status"));
    EXPECT_EQ(status.json.value(QStringLiteral("callsign")).toString(), QStringLiteral("DL0GP-10"));
    EXPECT_TRUE(status.body.contains(port.toUtf8()));
    web.hear("G4ABC>APRS,WIDE1-1:>heard after the change");
    EXPECT_TRUE(
        web.get(QStringLiteral("/api/traffic?call=G4ABC")).body.contains("heard after the change"));

    // A new passcode is taken, and never sent back.
    const HttpReply pass = web.post(QStringLiteral("/api/setup/station"),
                                    {{QStringLiteral("aprsIsPasscode"), QStringLiteral("23456")}});
    ASSERT_EQ(pass.status, 200) << pass.text();
    EXPECT_TRUE(TestDirs::read(stationIni).contains("PASSCODE=23456\r\n"));
    EXPECT_FALSE(pass.body.contains("23456"));
    const HttpReply setup = web.get(QStringLiteral("/api/setup"));
    EXPECT_FALSE(setup.body.contains("23456"));
    EXPECT_FALSE(setup.body.contains("PBKDF2"));
    const QJsonObject st = setup.json.value(QStringLiteral("station")).toObject();
    EXPECT_TRUE(st.value(QStringLiteral("aprsIsPasscodeSet")).toBool());
    EXPECT_EQ(st.value(QStringLiteral("ports")).toArray(), QJsonArray{port});
    EXPECT_FALSE(st.value(QStringLiteral("portsFromCommandLine")).toBool());
}

// Each refusal has to leave the file and the running station as they were, even though the rest of
// the request is valid and would have changed both.
TEST(WebServer, StationSetupRefusesAsTheWindowDoesAndChangesNothing)
{
    WebFixture web({}, {QStringLiteral("loopback")}, "\r\n[APRS-IS]\r\nPASSCODE=12345\r\n");
    ASSERT_TRUE(web.login());
    const QString stationIni = web.dirs.hostDir() + QStringLiteral("uiview32.ini");
    const QByteArray before = TestDirs::read(stationIni);
    // A body that would be accepted as it stands. The loop puts one bad value into a copy, so the
    // refusal can come from that value alone.
    const QJsonObject good{{QStringLiteral("callsign"), QStringLiteral("DL0GP")},
                           {QStringLiteral("latitude"), QStringLiteral("5241.00N")},
                           {QStringLiteral("longitude"), QStringLiteral("00230.00W")}};
    struct Bad
    {
        const char *key;
        QJsonValue value;
        QString message;
    };
    // The callsign and position texts come from the functions that make them, so a new wording
    // there needs no change here. "dl0gp-99" is expected to be reported in upper case, so it is
    // normalised before the check.
    const Bad bad[] = {
        {"callsign", QStringLiteral("NOCALL"), stationCallsignProblem(QStringLiteral("NOCALL"))},
        {"callsign", QStringLiteral("dl0gp-99"),
         stationCallsignProblem(QStringLiteral("DL0GP-99"))},
        {"latitude", QStringLiteral("52.41N"),
         positionProblem(QStringLiteral("52.41N"), QStringLiteral("00230.00W"))},
        {"longitude", QStringLiteral("230.00W"),
         positionProblem(QStringLiteral("5241.00N"), QStringLiteral("230.00W"))},
        {"ports", QJsonArray{QStringLiteral("kiss-tcp:127.0.0.1:99999")},
         QStringLiteral("The port \"kiss-tcp:127.0.0.1:99999\": the TCP port 99999 is out of range "
                        "(1 to 65535)")},
        {"ports", QJsonArray{QStringLiteral("carrier-pigeon")},
         QStringLiteral("The ") + portDescriptionProblem(QStringLiteral("carrier-pigeon"))},
        {"ports", QJsonArray{QStringLiteral("stdio"), QStringLiteral("stdio")},
         QStringLiteral("Only one stdio port can be open")},
        {"ports", QStringLiteral("loopback"),
         QStringLiteral("ports is a list of port descriptions")},
        {"path", 3, QStringLiteral("path is a text")},
        {"aprsIsPasscode", QStringLiteral("se3cret"),
         QStringLiteral("The APRS-IS passcode is a number of up to five digits")},
        {"aprsIsFilter", QStringLiteral("r/52/-2/50\r\n[HTTP]\r\nPASSWORD=x"),
         QStringLiteral("Settings cannot hold line breaks or control characters")},
    };
    for (const Bad &b : bad) {
        // insert() replaces a member that is already there and adds one that is not, so the same
        // step serves callsign and ports alike.
        QJsonObject body = good;
        body.insert(QLatin1String(b.key), b.value);
        const HttpReply r = web.post(QStringLiteral("/api/setup/station"), body);
        EXPECT_EQ(r.status, 400) << b.key;
        EXPECT_EQ(error(r), b.message) << b.key;
        EXPECT_FALSE(r.body.contains("se3cret")) << "the passcode is never sent back";
    }
    EXPECT_EQ(TestDirs::read(stationIni), before);
    // The callsign in most of these requests was the valid DL0GP. That the station is still NOCALL
    // shows that no field is applied before the whole request has passed.
    EXPECT_EQ(web.runtime->station().callsign(), QStringLiteral("NOCALL"));

    // With --port this run keeps its ports; the list is saved for the next start.
    QJsonObject body = good;
    body.insert(QStringLiteral("ports"), QJsonArray{QStringLiteral("kiss-tcp:127.0.0.1:8001")});
    const HttpReply saved = web.post(QStringLiteral("/api/setup/station"), body);
    ASSERT_EQ(saved.status, 200) << saved.text();
    EXPECT_TRUE(
        saved.json.value(QStringLiteral("message")).toString().contains(QLatin1String("--port")));
    EXPECT_TRUE(TestDirs::read(stationIni).contains("PORT1=kiss-tcp:127.0.0.1:8001\r\n"));
    // The callsign changes at once although the new port list waits for the next start; the two
    // parts of the request take effect separately.
    EXPECT_EQ(web.runtime->station().callsign(), QStringLiteral("DL0GP"));
    EXPECT_TRUE(web.get(QStringLiteral("/api/setup"))
                    .json.value(QStringLiteral("station"))
                    .toObject()
                    .value(QStringLiteral("portsFromCommandLine"))
                    .toBool());
}

// Puts a small known amount of traffic through the station, then reads it back in four places: the
// metrics, the statistics, the traffic list and the status.
TEST(WebServer, MetricsAreValidPrometheusTextAndCount)
{
    WebFixture web;
    ASSERT_TRUE(web.login());
    ASSERT_EQ(web.post(QStringLiteral("/api/objects/add"), addBody("SHOP")).status, 200);
    web.hear("G4ABC>APRS,WIDE1-1:=5130.00N/00010.00W-hello");
    // A message to NOCALL, whose addressee field is padded to nine characters as APRS requires.
    // The "{7" is a message number and asks for an acknowledgement, so this one packet leads to an
    // ack and a reply.
    web.hear("G4ABC>APRS,WIDE1-1::NOCALL   :?SHOP{7");

    const HttpReply r = web.get(QStringLiteral("/metrics"));
    ASSERT_EQ(r.status, 200);
    EXPECT_TRUE(r.header("Content-Type").startsWith("text/plain; version=0.0.4"));
    const QRegularExpression comment(QStringLiteral("^# (HELP|TYPE) [a-zA-Z_:][a-zA-Z0-9_:]* .+$"));
    // A name, optional labels in braces, one space and a plain decimal number. Inside a label
    // value a quote or backslash has to be escaped. An exponent, NaN or a timestamp would not
    // match.
    const QRegularExpression sample(QStringLiteral(
        R"(^[a-zA-Z_:][a-zA-Z0-9_:]*(\{([a-zA-Z_][a-zA-Z0-9_]*="([^"\\\n]|\\.)*",?)*\})? -?[0-9]+(\.[0-9]+)?$)"));
    QMap<QString, double> values;
    const QStringList lines = QString::fromUtf8(r.body).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(u'#')) {
            EXPECT_TRUE(comment.match(line).hasMatch()) << line.toStdString();
            continue;
        }
        EXPECT_TRUE(sample.match(line).hasMatch()) << line.toStdString();
        // Split at the last space, since a label value may hold spaces itself. The key is the name
        // with its labels exactly as printed, so the lookups below also depend on the order of the
        // labels.
        const qsizetype space = line.lastIndexOf(u' ');
        values.insert(line.left(space), line.mid(space + 1).toDouble());
    }
    // The two packets passed to hear() above. What the station sends itself must not be counted as
    // received.
    EXPECT_EQ(values.value(QStringLiteral(
                  "guidepost_packets_received_total{port=\"1\",description=\"loopback\"}")),
              2);
    EXPECT_GE(values.value(QStringLiteral(
                  "guidepost_packets_sent_total{port=\"1\",description=\"loopback\"}")),
              2); // ack, reply, object
    EXPECT_EQ(values.value(QStringLiteral("guidepost_queries_answered_total{command=\"?SHOP\"}")),
              1);
    EXPECT_EQ(values.value(QStringLiteral("guidepost_acks_sent_total")), 1);
    EXPECT_EQ(
        values.value(QStringLiteral("guidepost_port_up{port=\"1\",description=\"loopback\"}")), 1);
    EXPECT_EQ(values.value(QStringLiteral("guidepost_database_errors_total")), 0);
    EXPECT_TRUE(values.contains(QStringLiteral("guidepost_messages_given_up_total")));
    EXPECT_TRUE(values.contains(QStringLiteral("guidepost_announcements_total")));
    EXPECT_GE(values.value(QStringLiteral("guidepost_objects_on_air")), 1);

    // The same query in Statistics and Traffic, read from the history.
    const HttpReply stats = web.get(QStringLiteral("/api/statistics"));
    ASSERT_TRUE(stats.json.value(QStringLiteral("available")).toBool()) << stats.text();
    const QJsonArray commands = stats.json.value(QStringLiteral("commands24h")).toArray();
    ASSERT_EQ(commands.size(), 1) << stats.text();
    EXPECT_EQ(commands.at(0).toObject().value(QStringLiteral("command")).toString(),
              QStringLiteral("?SHOP"));
    // The list runs up to the current hour, so index 23 is the newest of its 24 entries and holds
    // the query just heard.
    EXPECT_EQ(stats.json.value(QStringLiteral("perHour")).toArray().at(23).toInt(), 1)
        << stats.text();
    EXPECT_EQ(stats.json.value(QStringLiteral("stations24h")).toInt(), 1);
    // The call is asked for in lower case and still finds G4ABC.
    const HttpReply traffic = web.get(QStringLiteral("/api/traffic?call=g4abc"));
    ASSERT_TRUE(traffic.json.value(QStringLiteral("fromHistory")).toBool());
    const QJsonArray packets = traffic.json.value(QStringLiteral("packets")).toArray();
    ASSERT_GE(packets.size(), 3); // both heard, and the ack and reply to G4ABC
    EXPECT_EQ(packets.at(0).toObject().value(QStringLiteral("direction")).toString(),
              QStringLiteral("RX"));
    // %0A decodes to a line break inside the callsign, which is refused and not looked up.
    EXPECT_EQ(web.get(QStringLiteral("/api/traffic?call=G4%0AABC")).status, 400);

    const HttpReply status = web.get(QStringLiteral("/api/status"));
    EXPECT_EQ(status.json.value(QStringLiteral("counters"))
                  .toObject()
                  .value(QStringLiteral("queriesAnswered"))
                  .toInt(),
              1);
    bool shopOnAir = false;
    // Answering the query put SHOP on the air for a limited time, so its entry must say when it is
    // withdrawn. The name is trimmed because names on the air are padded to a fixed length.
    for (const QJsonValue &o : status.json.value(QStringLiteral("objectsOnAir")).toArray())
        if (o.toObject().value(QStringLiteral("name")).toString().trimmed()
            == QLatin1String("SHOP"))
            shopOnAir = !o.toObject().value(QStringLiteral("withdrawAt")).toString().isEmpty();
    EXPECT_TRUE(shopOnAir) << status.text();
}

// The expected numbers belong to the default size of the heard list: 10,001 stations are heard,
// 1,001 are dropped and 9,000 remain. Another default size needs other numbers here.
TEST(WebServer, MetricsCountWhatTheSenderTablesDropped)
{
    WebFixture web;
    ASSERT_TRUE(web.login());
    // One more station heard than the heard list keeps: a tenth of it goes.
    for (int i = 0; i <= int(HeardStations::defaultMaxStations); ++i)
        web.hear("F" + QByteArray(1, char('A' + i % 26)) + QByteArray::number(100 + i / 26)
                 + ">APRS:>hello");
    const QByteArray body = web.get(QStringLiteral("/metrics")).body;
    for (const char *table :
         {"heard", "hand_over", "message_peers", "loop_guard", "copy_gate", "general_queries"}) {
        const QByteArray label = QByteArray("{table=\"") + table + "\"} ";
        // The line break in front ties the match to the start of a line, so the HELP and TYPE
        // lines cannot satisfy it.
        EXPECT_TRUE(body.contains("\nguidepost_sender_table_dropped_total" + label)) << table;
        EXPECT_TRUE(body.contains("\nguidepost_sender_table_entries" + label)) << table;
    }
    EXPECT_TRUE(body.contains("# TYPE guidepost_sender_table_dropped_total counter\n"));
    EXPECT_TRUE(body.contains("\nguidepost_sender_table_dropped_total{table=\"heard\"} 1001\n"))
        << body.toStdString();
    EXPECT_TRUE(body.contains("\nguidepost_sender_table_entries{table=\"heard\"} 9000\n"));
    // The heard list dropped entries and this table did not, so the counts are kept for each table
    // and not as one sum.
    EXPECT_TRUE(body.contains("\nguidepost_sender_table_dropped_total{table=\"hand_over\"} 0\n"));
}

TEST(WebServer, MetricsTakeBasicAuthForMonitoringTools)
{
    WebFixture web;
    ASSERT_TRUE(web.started());
    // Uses a network manager of its own for each request, so no cookie can come along and the
    // Authorization header alone decides.
    auto scrape = [&web](const QByteArray &user, const QString &password) {
        QNetworkRequest req(QUrl(web.base() + QStringLiteral("/metrics")));
        req.setRawHeader("Authorization", "Basic " + (user + ':' + password.toUtf8()).toBase64());
        QNetworkAccessManager net;
        QNetworkReply *r = net.get(req);
        waitFor([r] { return r->isFinished(); });
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        delete r;
        return status;
    };
    EXPECT_EQ(scrape("prometheus", WebFixture::password), 200);
    EXPECT_EQ(scrape("prometheus", WebFixture::password), 200); // remembered, not derived again
    // Tried after the right password has been remembered: a remembered login must not open the
    // page for a different password.
    EXPECT_EQ(scrape("prometheus", QStringLiteral("wrong")), 401);
    // This request has no credentials. The header tells a client that Basic authentication is
    // accepted here.
    EXPECT_EQ(web.get(QStringLiteral("/metrics")).header("WWW-Authenticate"),
              "Basic realm=\"guidepost\"");
    // Basic auth opens /metrics only.
    QNetworkRequest status(QUrl(web.base() + QStringLiteral("/api/status")));
    status.setRawHeader("Authorization",
                        "Basic " + ("x:" + WebFixture::password.toUtf8()).toBase64());
    QNetworkReply *r = web.net->get(status);
    waitFor([r] { return r->isFinished(); });
    EXPECT_EQ(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    delete r;
}

TEST(WebServer, HealthNamesThePortThatIsDown)
{
    // Listening on port 0 lets the system pick a free port. Closing it again leaves a number at
    // which nothing answers, so the second port of the station cannot connect.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    WebFixture web(
        {}, {QStringLiteral("loopback"), QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(deadPort)});
    ASSERT_TRUE(web.started());
    const HttpReply h = web.get(QStringLiteral("/health"));
    EXPECT_EQ(h.status, 503);
    // Ports are numbered from 1 in the order given, so the dead one is port 2. The working port
    // must not be named, or the answer would point to the wrong one.
    EXPECT_TRUE(h.body.startsWith("port 2 (")) << h.text();
    EXPECT_FALSE(h.body.contains("port 1"));

    WebFixture fine;
    const HttpReply ok = fine.get(QStringLiteral("/health"));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "ok\n");
}

// The first argument adds lines to the web settings. Reading then needs no session, while a change
// without one still gets 401.
TEST(WebServer, PublicPagesAreReadOnly)
{
    WebFixture web("PUBLIC=TRUE\r\n");
    ASSERT_TRUE(web.started());
    for (const QString &p : readPaths)
        EXPECT_EQ(web.get(p).status, 200) << p.toStdString();
    EXPECT_EQ(web.post(QStringLiteral("/api/objects/add"), addBody("SHOP"), false).status, 401);
}

// Builds a second server over the fixture's station, because the refusal happens in listen() and
// the fixture's own console is already listening.
TEST(WebServer, RefusesAnOpenAddressWithoutAPassword)
{
    WebFixture web;
    History history;
    // The history and the recorder are declared before the server that is given them, so they are
    // destroyed after it.
    HistoryRecorder recorder(web.runtime->station(), &history);
    HttpSettings noPassword;
    WebServer server(*web.runtime, recorder, &history, noPassword);
    QString why;
    // listen() returns the port it took, so 0 means refused and the reason is in why. The same
    // server may still listen on the loopback address, where no password is required.
    EXPECT_EQ(server.listen(QHostAddress::AnyIPv4, 0, &why), 0);
    EXPECT_TRUE(why.contains(QLatin1String("not loopback"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QLatin1String("--set-web-password")));
    EXPECT_NE(server.listen(QHostAddress::LocalHost, 0, &why), 0);
}

TEST(WebServer, LiveTrafficNeedsTheSessionAndTheSameOrigin)
{
    WebFixture web;
    ASSERT_TRUE(web.login());
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/api/traffic/live").arg(web.port()));

    // A web socket does not share the fixture's cookies, so the session cookie is set by hand. The
    // origin is given to the constructor, which sends it in the handshake.
    auto open = [&](const QByteArray &cookie, const QByteArray &origin) {
        auto ws = std::make_unique<QWebSocket>(QString::fromLatin1(origin));
        QNetworkRequest req(url);
        if (!cookie.isEmpty())
            req.setRawHeader("Cookie", cookie);
        ws->open(req);
        return ws;
    };
    QStringList got;
    // This one has both the session and the right origin. It has to be connected before the packet
    // is heard, since the feed carries traffic as it happens.
    auto live = open(web.cookieHeader(), "http://127.0.0.1:" + QByteArray::number(web.port()));
    QObject::connect(live.get(), &QWebSocket::textMessageReceived,
                     [&got](const QString &m) { got << m; });
    ASSERT_TRUE(waitFor([&] { return live->state() == QAbstractSocket::ConnectedState; }));

    // Each of the two lacks one thing: the first has the right origin but no cookie, the second
    // the cookie but a foreign origin.
    auto stranger = open({}, "http://127.0.0.1:" + QByteArray::number(web.port()));
    auto otherSite = open(web.cookieHeader(), "http://evil.example");
    QStringList leaked;
    for (QWebSocket *s : {stranger.get(), otherSite.get()})
        QObject::connect(s, &QWebSocket::textMessageReceived,
                         [&leaked](const QString &m) { leaked << m; });

    web.hear("M0XYZ>APRS:>status text");
    ASSERT_TRUE(waitFor([&] { return !got.isEmpty(); }));
    EXPECT_TRUE(got.first().contains(QLatin1String("M0XYZ>APRS:>status text")));
    EXPECT_TRUE(waitFor([&] {
        return stranger->state() == QAbstractSocket::UnconnectedState
               && otherSite->state() == QAbstractSocket::UnconnectedState;
    }));
    // Checked after both sockets are closed, when no message can arrive late and slip past the
    // test.
    EXPECT_TRUE(leaked.isEmpty());
}

TEST(WebServer, DamagedHistoryLeavesTheConsoleWorking)
{
    WebFixture web;
    ASSERT_TRUE(web.started());
    const QString db = web.dirs.appDir() + QStringLiteral("/guidepost.db");
    // The console goes first, so that the database is closed before its file is replaced. The two
    // side files belong to SQLite's write-ahead log and would not fit the new contents.
    web.console.reset();
    for (const char *suffix : {"-wal", "-shm"})
        QFile::remove(db + QLatin1String(suffix));
    // 4096 letters do not begin with the SQLite header, so the file cannot be opened as a
    // database.
    TestDirs::write(db, QByteArray(4096, 'z'));
    ASSERT_TRUE(web.restartConsole());
    ASSERT_TRUE(web.login());

    const HttpReply status = web.get(QStringLiteral("/api/status"));
    ASSERT_EQ(status.status, 200);
    const QJsonObject history = status.json.value(QStringLiteral("history")).toObject();
    EXPECT_FALSE(history.value(QStringLiteral("available")).toBool());
    EXPECT_TRUE(history.value(QStringLiteral("problem"))
                    .toString()
                    .contains(QLatin1String("guidepost.db")));
    EXPECT_FALSE(web.get(QStringLiteral("/api/statistics"))
                     .json.value(QStringLiteral("available"))
                     .toBool());
    // The metrics page still answers and reports the missing database as a value, so monitoring
    // can tell this from a console that is down.
    EXPECT_TRUE(web.get(QStringLiteral("/metrics")).body.contains("guidepost_database_up 0\n"));

    // Traffic comes from memory then; the station goes on.
    web.hear("G4ABC>APRS:>still here");
    const HttpReply traffic = web.get(QStringLiteral("/api/traffic"));
    EXPECT_FALSE(traffic.json.value(QStringLiteral("fromHistory")).toBool());
    ASSERT_EQ(traffic.json.value(QStringLiteral("packets")).toArray().size(), 1);
    // The stations heard are the station's own, with why the history is missing.
    const HttpReply heard = web.get(QStringLiteral("/api/heard"));
    ASSERT_EQ(heard.status, 200) << heard.text();
    EXPECT_EQ(heard.json.value(QStringLiteral("stations")).toArray().size(), 1);
    EXPECT_TRUE(heard.json.value(QStringLiteral("problem"))
                    .toString()
                    .contains(QLatin1String("guidepost.db")))
        << heard.text();
    // The damaged file is left byte for byte as it was, so its owner can still try to recover it.
    EXPECT_EQ(TestDirs::read(db), QByteArray(4096, 'z'));
}

namespace {

// A raw request from a loopback address of our choice; the whole answer.
QByteArray rawRequest(quint16 port, const QByteArray &text, const char *from = "127.0.0.1")
{
    QTcpSocket s;
    s.bind(QHostAddress(QString::fromLatin1(from)));
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000))
        return {};
    s.write(text);
    QByteArray out;
    waitFor(
        [&] {
            s.waitForReadyRead(20);
            out += s.readAll();
            // Complete once the headers and the announced body are in. With the blank line found
            // at 100 and a Content-Length of 20, that is 100 + 4 + 20 = 124 bytes. Without a
            // length the headers are enough, as the server may keep the connection open.
            const qsizetype head = out.indexOf("\r\n\r\n");
            if (head < 0)
                return s.state() != QAbstractSocket::ConnectedState;
            const QRegularExpression len(QStringLiteral("content-length: (\\d+)"),
                                         QRegularExpression::CaseInsensitiveOption);
            const auto m = len.match(QString::fromLatin1(out.left(head)));
            return !m.hasMatch() || out.size() >= head + 4 + m.captured(1).toLongLong();
        },
        10000);
    return out;
}

QByteArray loginText(const QString &password, const QByteArray &type = "application/json",
                     const QByteArray &origin = {})
{
    // The password goes into the JSON as it is, so it must not contain a quote or a backslash.
    const QByteArray body = "{\"password\":\"" + password.toUtf8() + "\"}";
    return "POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type
           + (origin.isEmpty() ? QByteArray() : "\r\nOrigin: " + origin)
           + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

// The wait after failed logins is kept for each client address. Otherwise anyone who can reach the
// page could keep the owner out by guessing wrong all the time.
TEST(WebServer, AStrangersOrACrossSiteFormsLoginsNeverLockTheOwnerOut)
{
    WebFixture web;
    ASSERT_TRUE(web.started());
    // A form of another site posts text/plain, or comes with its Origin:
    // refused before the password is tried, so it does not count.
    for (const auto &[type, origin] : {std::pair<QByteArray, QByteArray>{"text/plain", {}},
                                       {"application/x-www-form-urlencoded", {}},
                                       {"application/json", "http://evil.example"}}) {
        // The password sent is the right one, so 403 can only come from the content type or the
        // origin.
        const QByteArray answer = rawRequest(web.port(),
                                             loginText(WebFixture::password, type, origin));
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 403")) << type.constData() << answer.constData();
    }
    // A stranger's wrong passwords slow the stranger only.
    for (int i = 0; i < 5; ++i)
        rawRequest(web.port(), loginText(QStringLiteral("guess")), "127.0.0.2");
    EXPECT_TRUE(rawRequest(web.port(), loginText(WebFixture::password), "127.0.0.2")
                    .startsWith("HTTP/1.1 429"));
    const QByteArray owner = rawRequest(web.port(), loginText(WebFixture::password), "127.0.0.1");
    EXPECT_TRUE(owner.startsWith("HTTP/1.1 200")) << owner.constData();
}

TEST(WebServer, EveryPageAnswersHeadAndChangesCheckTheirOrigin)
{
    WebFixture web;
    ASSERT_TRUE(web.login());
    QStringList heads = readPaths;
    heads << QStringLiteral("/") << QStringLiteral("/health") << QStringLiteral("/api/session");
    for (const QString &p : heads) {
        // The GET gives the status that HEAD must match, so the test holds for each path whatever
        // its normal status is.
        const HttpReply got = web.get(p);
        QNetworkRequest req(QUrl(web.base() + p));
        req.setRawHeader("Cookie", web.cookieHeader());
        QNetworkReply *reply = web.net->head(req);
        waitFor([reply] { return reply->isFinished(); }, 10000);
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), got.status)
            << p.toStdString();
        // HEAD answers with the headers alone; a body here would upset clients that reuse the
        // connection.
        EXPECT_TRUE(reply->readAll().isEmpty()) << p.toStdString();
        reply->deleteLater();
    }
    // A change with the session and token, but from another site's page.
    const QByteArray body = R"({"name":"SHOP","text":"x","lat":"5241.00N","lon":"00230.00W"})";
    // Cookie and token are both the real ones, which leaves the Origin as the one reason to
    // refuse. The empty store shows that the refusal came before the edit.
    const QByteArray forged = "POST /api/objects/add HTTP/1.1\r\nHost: 127.0.0.1:"
                              + QByteArray::number(web.port())
                              + "\r\nOrigin: http://evil.example\r\nCookie: " + web.cookieHeader()
                              + "\r\nX-CSRF-Token: " + web.csrf
                              + "\r\nContent-Type: application/json\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    EXPECT_TRUE(rawRequest(web.port(), forged).startsWith("HTTP/1.1 403"));
    EXPECT_EQ(web.runtime->core().store.count(), 0);
}

// Public pages need no session, so the Host header is what keeps a foreign name that resolves to
// this address from reading them as if they were its own.
TEST(WebServer, PublicPagesAnswerOnlyTheirOwnNames)
{
    WebFixture web("PUBLIC=TRUE\r\nHOSTS=guidepost.example.org\r\n");
    ASSERT_TRUE(web.started());
    auto status = [&](const QByteArray &host) {
        const QByteArray answer = rawRequest(web.port(), "GET /api/status HTTP/1.1\r\nHost: " + host
                                                             + "\r\n\r\n");
        // "HTTP/1.1 " is nine characters long, so the three digits of the status begin at index 9.
        // An empty answer gives 0.
        return answer.mid(9, 3).toInt();
    };
    const QByteArray port = QByteArray::number(web.port());
    EXPECT_EQ(status("127.0.0.1:" + port), 200);
    EXPECT_EQ(status("localhost:" + port), 200);
    EXPECT_EQ(status("[::1]:" + port), 200);
    // The configured name matches without regard to case, and without a port behind it.
    EXPECT_EQ(status("Guidepost.Example.org"), 200);
    EXPECT_EQ(status("rebound.attacker.example:" + port), 421);
    // An empty Host is refused like a foreign name and is not taken for a local request.
    EXPECT_EQ(status(""), 421);
}

TEST(WebServer, LogoutClosesTheLiveFeed)
{
    WebFixture web;
    ASSERT_TRUE(web.login());
    QWebSocket live(QStringLiteral("http://127.0.0.1:%1").arg(web.port()));
    QNetworkRequest req(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/traffic/live").arg(web.port())));
    req.setRawHeader("Cookie", web.cookieHeader());
    live.open(req);
    // Logging out before the socket is connected would merely test the handshake, not the closing
    // of a feed that is already running.
    ASSERT_TRUE(waitFor([&] { return live.state() == QAbstractSocket::ConnectedState; }));
    ASSERT_EQ(web.post(QStringLiteral("/api/logout"), {}).status, 200);
    EXPECT_TRUE(waitFor([&] { return live.state() == QAbstractSocket::UnconnectedState; }, 5000));
}

TEST(WebServer, AFullDatabaseShowsOnStatusHealthAndTheGauge)
{
    WebFixture web;
    ASSERT_TRUE(web.login());
    // The page limit belongs to one SQLite connection and is not kept in the file, so it has to be
    // set on the connection that the history itself writes with.
    History *h = web.console->history();
    QSqlQuery q(QSqlDatabase::database(h->connectionName()));
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
    // The limit becomes the present number of pages. The file can no longer grow, and writing
    // fails as soon as the room inside those pages is used up.
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(q.value(0).toInt())));
    // 300 packets of more than 200 bytes are over 60,000 bytes, meant to fill whatever room the
    // existing pages still have.
    for (int i = 0; i < 300; ++i)
        web.hear("G4ABC>APRS:>" + QByteArray(200, 'x') + QByteArray::number(i));
    // Writes out what is still queued, so the failure has happened by the time the status is asked
    // for.
    h->flush();
    const QJsonObject history
        = web.get(QStringLiteral("/api/status")).json.value(QStringLiteral("history")).toObject();
    EXPECT_FALSE(history.value(QStringLiteral("available")).toBool());
    EXPECT_TRUE(
        history.value(QStringLiteral("problem")).toString().contains(QLatin1String("full")));
    const HttpReply health = web.get(QStringLiteral("/health"));
    EXPECT_EQ(health.status, 503);
    EXPECT_TRUE(health.body.contains("history: ")) << health.text();
    EXPECT_TRUE(web.get(QStringLiteral("/metrics")).body.contains("guidepost_database_up 0\n"));
}

// Four kinds of request share one server with small limits. The slow one starts first and is
// looked at last, so its waiting time is spent on the others.
TEST(WebServer, SlowAndOversizeRequestsAreCut)
{
    WebFixture web;
    History history;
    HistoryRecorder recorder(web.runtime->station(), &history);
    HttpSettings settings;
    WebServer server(*web.runtime, recorder, &history, settings);
    WebLimits limits;
    // Both bounds are lowered to keep the test short. 1536 KiB is 1,572,864 bytes: one unfinished
    // body of 900 KiB fits, two of them (1,843,200) do not.
    limits.requestSeconds = 2;
    limits.bytesInProgress = 1536 * 1024;
    server.setLimits(limits);
    QString why;
    const quint16 port = server.listen(QHostAddress::LocalHost, 0, &why);
    ASSERT_NE(port, 0) << why.toStdString();

    auto connected = [port] {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, port);
        s->waitForConnected(5000);
        return s;
    };
    auto answer = [](QTcpSocket &s, int ms) {
        QByteArray out;
        waitFor(
            [&] {
                out += s.readAll();
                return s.state() == QAbstractSocket::UnconnectedState || out.contains("\r\n\r\n");
            },
            ms);
        return out;
    };
    // Headers that never end: cut after the time a request may take, and
    // not before; the cases below run meanwhile.
    QElapsedTimer sinceSlow;
    // Started before the slow connection is opened, so the time measured here cannot be shorter
    // than the time the server gave it.
    sinceSlow.start();
    auto slow = connected();
    slow->write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    // Unfinished bodies together past the memory bound: one is refused, the
    // other goes on.
    auto first = connected();
    auto second = connected();
    const QByteArray head = "POST /api/objects/import HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Length: 1000000\r\n\r\n";
    // 921,600 of the announced 1,000,000 bytes are sent, which leaves both requests unfinished and
    // their bodies held in memory.
    for (QTcpSocket *s : {first.get(), second.get()})
        s->write(head + QByteArray(900 * 1024, 'x'));
    QByteArray a, b;
    // The wait of 1.5 seconds is shorter than the 2 seconds a request may take, so a 503 seen here
    // comes from the memory bound and not from the time limit.
    ASSERT_TRUE(waitFor(
        [&] {
            a += first->readAll();
            b += second->readAll();
            return a.contains("\r\n\r\n") || b.contains("\r\n\r\n");
        },
        1500));
    // The != is true when exactly one of the two was refused. Refusing both would fail just as
    // refusing none would.
    EXPECT_TRUE(a.startsWith("HTTP/1.1 503") != b.startsWith("HTTP/1.1 503"))
        << a.constData() << " / " << b.constData();
    QTcpSocket &going = a.startsWith("HTTP/1.1 503") ? *second : *first;
    // The missing 78,400 bytes complete the body. Which status follows is left open, as long as it
    // is a real answer and not the 503 of the other request.
    going.write(QByteArray(1000000 - 900 * 1024, 'x'));
    const QByteArray answered = (&going == first.get() ? a : b) + answer(going, 4000);
    EXPECT_TRUE(answered.startsWith("HTTP/1.1 ")) << answered.constData();
    EXPECT_FALSE(answered.startsWith("HTTP/1.1 503")) << answered.constData();
    // Dropping both connections ends their requests, so the next case is not refused for memory
    // that they still hold.
    first->abort();
    second->abort();
    // A body larger than any route takes: 413 before it is all in memory.
    auto large = connected();
    // Five million bytes are announced and about two million sent. The 413 has to arrive while the
    // body is incomplete, so the server cannot be waiting for the rest.
    large->write("POST /api/objects/import HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                 "5000000\r\n\r\n"
                 + QByteArray(2 * 1024 * 1024, 'x'));
    EXPECT_TRUE(answer(*large, 4000).startsWith("HTTP/1.1 413"));
    EXPECT_TRUE(answer(*slow, 5000).startsWith("HTTP/1.1 503"));
    // The 503 alone would also fit a request that was cut too early; the elapsed time shows that
    // it was given its full two seconds.
    EXPECT_GE(sinceSlow.elapsed(), limits.requestSeconds * 1000);
}

namespace {
// A Qt message handler is a plain function pointer, so its lambda cannot capture a local counter.
// The counter is atomic because messages can come from other threads too.
QAtomicInt dropLines;
} // namespace

TEST(WebServer, SetupShowsTheAddressInForceAndLiveReadersThatDoNotReadAreDropped)
{
    WebFixture web("PUBLIC=TRUE\r\n");
    ASSERT_TRUE(web.login());
    // --http (the fixture's 127.0.0.1:0) is in force, not the saved LISTEN=.
    const QJsonObject http
        = web.get(QStringLiteral("/api/setup")).json.value(QStringLiteral("http")).toObject();
    // The fixture asks for port 0 and the system picks one, so the address shown has to carry the
    // port actually taken.
    EXPECT_EQ(http.value(QStringLiteral("inForce")).toString(),
              QStringLiteral("127.0.0.1:%1").arg(web.port()));

    // A reader that never reads: its queue passes the bound and it goes;
    // one that reads stays. The server says so in its log.
    dropLines.storeRelaxed(0);
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &m) {
            if (m.contains(QLatin1String("does not keep up")))
                dropLines.fetchAndAddRelaxed(1);
        });
    QTcpSocket stuck;
    // Qt's own buffer and the system's receive buffer are both made small. Otherwise they would
    // take in a good part of the traffic, and the server would notice much later that nobody
    // reads.
    stuck.setReadBufferSize(4096);
    stuck.connectToHost(QHostAddress::LocalHost, web.port());
    ASSERT_TRUE(stuck.waitForConnected(5000));
    stuck.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    // The handshake is written by hand because a QWebSocket would read by itself whenever events
    // are processed. There is no cookie: with public pages the live feed is open without a
    // session.
    stuck.write("GET /api/traffic/live HTTP/1.1\r\nHost: 127.0.0.1:"
                + QByteArray::number(web.port())
                + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                  "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QWebSocket reader;
    int got = 0;
    QObject::connect(&reader, &QWebSocket::textMessageReceived, [&got](const QString &) { ++got; });
    reader.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/traffic/live").arg(web.port())));
    ASSERT_TRUE(waitFor([&] { return reader.state() == QAbstractSocket::ConnectedState; }));
    const QByteArray filler(900, 'f');
    // 20,000 packets of more than 900 bytes are over 18 MB, far more than the small buffers of the
    // stuck reader can take.
    for (int i = 0; i < 20'000; ++i) {
        web.hear("G4ABC>APRS:>" + filler + QByteArray::number(i));
        // Runs once in 50 packets, so roughly 45 kB pile up in between. Without it the good reader
        // would not read during the loop and could be dropped like the stuck one.
        if (i % 50 == 0)
            QCoreApplication::processEvents(); // the good reader reads
    }
    EXPECT_TRUE(waitFor([] { return dropLines.loadRelaxed() > 0; }, 5000));
    // The former handler goes back before the checks, so that later messages, also those of other
    // tests, are printed again.
    qInstallMessageHandler(before);
    EXPECT_EQ(dropLines.loadRelaxed(), 1) << "the stuck reader only";
    EXPECT_EQ(reader.state(), QAbstractSocket::ConnectedState);
    EXPECT_GT(got, 0);
}
