// The add-on's Setup on one table of entries, through the Setup window's OK
// and through the web console's POST /api/setup: both must take or refuse
// each entry alike, say the same words, and leave the same file and state.

#include "core/guidepostcore.h"
#include "gui/setupdialog.h"
#include "support/qtprinters.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"
#include "web/webfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// The defaults form an entry that both ways accept. A case changes just the fields it is about, so
// a refusal can be traced to that change.
struct Entries
{
    QString callsign = QStringLiteral("G4ABC");
    QString lat = QStringLiteral("5241.00N");
    QString lon = QStringLiteral("00230.00W");
    QString objectCall = QStringLiteral("GUIDEPOST");
    QString text = QStringLiteral("Ask $CALLSIGN");
    bool broadcast = true;
    QString path = QStringLiteral("WIDE1-1");
};

// What one way left behind, gathered so that the two ways can be compared field by field. The ini
// bytes are empty when no regular file stands at the path.
struct Outcome
{
    bool applied = false;
    QString message;
    QByteArray ini;
    QStringList settings;
};

// The order matters: the kept lists in the cases follow it, and the test picks values by position,
// such as 5 for the broadcast switch and 6 for the path. The switch is a string here, "TRUE" or
// "FALSE".
QStringList settingsOf(const Settings &s)
{
    return {s.CALLSIGN,         s.GUIDEPOST_LAT,     s.GUIDEPOST_LON, s.INFO_OBJECT_CALL,
            s.INFO_OBJECT_TEXT, s.BROADCAST_ENABLED, s.DEFAULT_PATH};
}

// Runs both ways against the one core inside the web fixture. The window is built directly on that
// core, while the web request goes through the server, so each run has to begin with restore().
class SetupBothWays : public ::testing::Test
{
protected:
    // The snapshots are taken after the server has started and the login has passed, so they hold
    // the state from which both ways begin.
    void SetUp() override
    {
        ASSERT_TRUE(web.started());
        ASSERT_TRUE(web.login());
        iniBefore = TestDirs::read(ini());
        settingsBefore = core().settings;
    }
    GuidepostCore &core() { return web.runtime->core(); }
    QString ini() const { return web.dirs.appDir() + QStringLiteral("/guidepost.ini"); }

    // Each way starts from the same file and state.
    void restore(bool unwritable)
    {
        // Whichever of the two does not fit has no effect: the first line clears a file, the
        // second the folder that an unwritable run put in its place.
        QFile::remove(ini());
        QDir(ini()).removeRecursively();
        if (unwritable)
            QDir().mkdir(ini()); // a folder where the file should be
        else
            TestDirs::write(ini(), iniBefore);
        // The running settings are put back as well as the file. Otherwise the web run would start
        // from what the window had just applied.
        core().settings = settingsBefore;
    }
    // Must be called before the next restore(), since it reads the file and the core's settings as
    // they are at that moment. A folder at the path counts as no file and is not read.
    Outcome finish(bool applied, const QString &message)
    {
        return {applied, message, QFileInfo(ini()).isFile() ? TestDirs::read(ini()) : QByteArray(),
                settingsOf(core().settings)};
    }

    // Builds a new dialog for each entry, fills it from the restored settings, overwrites the
    // fields and presses OK. The dialog is not shown, and its result tells whether OK accepted.
    Outcome throughWindow(const Entries &e, bool unwritable)
    {
        restore(unwritable);
        ScriptedPrompter prompter;
        SetupDialog dialog(core(), prompter);
        dialog.fillFromSettings();
        // Set as UI-View32 Setup or the settings file fill them: OK alone
        // stands between the fields and the file.
        const QString texts[] = {e.callsign, e.lat, e.lon, e.objectCall, e.text, e.path};
        const char *names[] = {"callsignEdit",        "latitudeEdit",    "longitudeEdit",
                               "serviceCallsignEdit", "serviceTextEdit", "pathEdit"};
        // Texts and widget names are paired by position. setText does not raise editingFinished,
        // so a check tied to leaving a field is not started by it and OK has to judge the raw
        // text.
        for (int i = 0; i < 6; ++i)
            dialog.findChild<QLineEdit *>(QLatin1String(names[i]))->setText(texts[i]);
        dialog.findChild<QCheckBox *>(QStringLiteral("broadcastCheck"))->setChecked(e.broadcast);
        dialog.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        const bool applied = dialog.result() == QDialog::Accepted;
        // No entry may raise a second message. value(0) below gives an empty string when there was
        // none.
        EXPECT_LE(prompter.messages.size(), 1) << prompter.messages.join(u'|').toStdString();
        return finish(applied, prompter.messages.value(0));
    }

    // Sends the same entry under the names of the settings. The switch travels as a JSON boolean,
    // whereas the settings keep it as text.
    Outcome throughWeb(const Entries &e, bool unwritable)
    {
        restore(unwritable);
        const HttpReply r = web.post(QStringLiteral("/api/setup"),
                                     {{QStringLiteral("CALLSIGN"), e.callsign},
                                      {QStringLiteral("GUIDEPOST_LAT"), e.lat},
                                      {QStringLiteral("GUIDEPOST_LON"), e.lon},
                                      {QStringLiteral("INFO_OBJECT_CALL"), e.objectCall},
                                      {QStringLiteral("INFO_OBJECT_TEXT"), e.text},
                                      {QStringLiteral("BROADCAST_ENABLED"), e.broadcast},
                                      {QStringLiteral("DEFAULT_PATH"), e.path}});
        // Status 200 alone counts as applied. Of the others just 400 and 500 are expected, so a
        // lost login, for example, would show up as a failure and not pass for a refusal.
        const bool applied = r.status == 200;
        EXPECT_TRUE(r.status == 200 || r.status == 400 || r.status == 500) << r.status;
        // An applied setup may carry a warning under "message", a refused one its reason under
        // "error". A missing key reads as an empty string, which is what the table expects when
        // there is nothing to say.
        return finish(
            applied,
            r.json.value(applied ? QStringLiteral("message") : QStringLiteral("error")).toString());
    }

    WebFixture web;
    QByteArray iniBefore;
    Settings settingsBefore;
};

TEST_F(SetupBothWays, TheWindowAndTheWebTakeAndRefuseTheSameEntries)
{
    const QString latitudeProblem = QStringLiteral(
        "The latitude \"%1\" is not an APRS position like 5241.00N (degrees, "
        "minutes with two decimals, N or S)");
    const QString noCallsign = QStringLiteral(
        "$CALLSIGN not found in text no callsign substitution will be done");
    struct Case
    {
        const char *name;
        // Gets a fresh Entries for each case, so a change does not carry over into the next one.
        std::function<void(Entries &)> change;
        // Refused: the message; applied: the settings as kept.
        QString refused;
        // These members have defaults so that a refused row can end after its message.
        QStringList kept = {};
        QString webWarning = {};
        bool unwritable = false;
    };
    // The rows sit at the edges of the rules: a nine-character object name passes and a
    // ten-character callsign does not, and a text of 37 is one over the limit. In the first row "
    // g4abc-7 " is kept as "G4ABC-7", while the service text keeps its small letters.
    const Case cases[] = {
        {"blanks and small letters",
         [](Entries &e) {
             e.callsign = " g4abc-7 ";
             e.lat = " 5241.00n";
             e.lon = "00230.00w ";
             e.objectCall = "info";
             e.path = " wide2-2 ";
         },
         {},
         {"G4ABC-7", "5241.00N", "00230.00W", "INFO", "Ask $CALLSIGN", "TRUE", "WIDE2-2"}},
        {"switch off, nine characters, commas",
         [](Entries &e) {
             e.broadcast = false;
             e.objectCall = "ABCDEFGHI";
             e.text = "Ask $CALLSIGN, now";
             e.path = "WIDE1-1,WIDE2-1";
         },
         {},
         {"G4ABC", "5241.00N", "00230.00W", "ABCDEFGHI", "Ask $CALLSIGN, now", "FALSE",
          "WIDE1-1,WIDE2-1"}},
        {"text without $CALLSIGN: applied, the web says so",
         [](Entries &e) { e.text = "Open 9-18"; },
         {},
         {"G4ABC", "5241.00N", "00230.00W", "GUIDEPOST", "Open 9-18", "TRUE", "WIDE1-1"},
         noCallsign},
        {"empty callsign", [](Entries &e) { e.callsign = "  "; }, "A callsign is needed"},
        {"empty object name", [](Entries &e) { e.objectCall = ""; }, "A callsign is needed"},
        {"callsign of ten", [](Entries &e) { e.callsign = "G4ABCDEFGH"; },
         "Callsign is a maximum length of 9"},
        {"object name outside ASCII", [](Entries &e) { e.objectCall = QStringLiteral("GÜIDE"); },
         QStringLiteral("Only the letters A-Z, digits and ASCII signs can go on the air in a "
                        "callsign or object name, not \"Ü\"")},
        {"latitude with degrees and a point", [](Entries &e) { e.lat = "52.41N"; },
         latitudeProblem.arg("52.41N")},
        {"latitude left empty by UI-View32 Setup", [](Entries &e) { e.lat = ""; },
         latitudeProblem.arg("")},
        {"longitude past 180", [](Entries &e) { e.lon = "18100.00W"; },
         QStringLiteral("The longitude \"18100.00W\" is not an APRS position like 00230.00W "
                        "(three digits of degrees, minutes with two decimals, E or W)")},
        {"text of 37", [](Entries &e) { e.text = QString(37, u't'); },
         "The Guidepost text is a maximum length of 36 characters"},
        {"tab in the path", [](Entries &e) { e.path = "WIDE1-1\tX"; },
         "Settings cannot hold line breaks or control characters"},
        {"settings file that cannot be written",
         [](Entries &) {},
         "The settings could not be saved: ",
         {},
         {},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Entries e;
        c.change(e);
        const Outcome window = throughWindow(e, c.unwritable);
        const Outcome webOutcome = throughWeb(e, c.unwritable);

        const bool applied = c.refused.isEmpty();
        EXPECT_EQ(window.applied, applied);
        EXPECT_EQ(webOutcome.applied, applied);
        // Byte for byte, so a difference in order or line ends between the two ways would fail
        // too.
        EXPECT_EQ(window.ini, webOutcome.ini);
        EXPECT_EQ(window.settings, webOutcome.settings);
        if (applied) {
            EXPECT_EQ(webOutcome.settings, c.kept);
            EXPECT_EQ(webOutcome.message, c.webWarning);
            EXPECT_EQ(window.message, QString()); // told when the field is left
            // The file stores the commas of the path as bars: "WIDE1-1,WIDE2-1" becomes
            // "DEFAULT_PATH=WIDE1-1|WIDE2-1", while the settings in memory keep the comma. The
            // line end in the search makes sure that the whole value matches.
            for (const QString &line : {"CALLSIGN=" + c.kept[0], "GUIDEPOST_LAT=" + c.kept[1],
                                        "BROADCAST_ENABLED=" + c.kept[5],
                                        "DEFAULT_PATH=" + QString(c.kept[6]).replace(u',', u'|')})
                EXPECT_TRUE(webOutcome.ini.contains((line + "\r\n").toLatin1()))
                    << line.toStdString();
            continue;
        }
        // Refused or not saved: nothing of the running state changed.
        EXPECT_EQ(webOutcome.settings, settingsOf(settingsBefore));
        // The reason after the fixed beginning is not part of the table, so prefixes are compared.
        // The window repeats the web's message and goes on after a line break.
        if (c.unwritable) {
            EXPECT_TRUE(webOutcome.message.startsWith(c.refused))
                << webOutcome.message.toStdString();
            EXPECT_TRUE(window.message.startsWith(webOutcome.message + "\n"))
                << window.message.toStdString();
        } else {
            EXPECT_EQ(webOutcome.message, c.refused);
            EXPECT_EQ(window.message, c.refused);
            // Checked in this branch alone, because in the unwritable case a folder stands where
            // the file was.
            EXPECT_EQ(webOutcome.ini, iniBefore);
        }
    }
}

TEST_F(SetupBothWays, ACallsignOtherThanTheStationsIsAppliedAndToldBothWays)
{
    core().stationCallsign = QStringLiteral("DL0GP");
    // Changed in the snapshot, because restore() copies it into the core before each run. The
    // station's callsign set above is not touched by restore() and holds for all runs.
    settingsBefore.CALLSIGN = QStringLiteral("DL0GP");
    const QString told = QStringLiteral(
        "The callsign G4ABC is not the station's (DL0GP): every query to DL0GP is then also "
        "taken as overheard, and the asker gets \"Msg ?... For Info\" besides the answer");
    // " dl0gp-0 " must raise no warning: blanks and small letters do not matter, and the suffix -0
    // counts as no suffix, so it is the station's own callsign.
    struct Case
    {
        const char *callsign;
        QString said;
    } const cases[] = {{"G4ABC", told}, {" dl0gp-0 ", {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.callsign);
        Entries e;
        e.callsign = QString::fromLatin1(c.callsign);
        const Outcome window = throughWindow(e, false);
        const Outcome webOutcome = throughWeb(e, false);
        // Another callsign is a warning, not a refusal: both ways apply the entry and then say the
        // same words.
        EXPECT_TRUE(window.applied);
        EXPECT_TRUE(webOutcome.applied);
        EXPECT_EQ(window.message, c.said);
        EXPECT_EQ(webOutcome.message, c.said);
    }
}

} // namespace
