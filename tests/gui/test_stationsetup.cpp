// Station > Setup, the first-run dialog and the station's windows on the
// real widgets, with a running station: what OK writes and what the
// station then transmits.

#include "core/guidepostcore.h"
#include "core/runtime.h"
#include "gui/mainwindow.h"
#include "gui/porteditor.h"
#include "gui/setupdialog.h"
#include "gui/stationsetup.h"
#include "gui/stationwindows.h"
#include "gui/trafficwindow.h"
#include "map/calibration.h"
#include "map/mapstate.h"
#include "objects/commandprompts.h"
#include "station/ports/port.h"
#include "station/station.h"
#include "support/kissframes.h"
#include "support/qtprinters.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"
#include "support/waitfor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// With GP_SHOTS set to a folder, the windows are saved there as PNG to be
// looked at.
void shot(QWidget *w, const char *name)
{
    // The windows are shown and sized by the tests themselves; here just the waiting events are
    // handled before the grab.
    const QString dir = qEnvironmentVariable("GP_SHOTS");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents();
    w->grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// Each test calls start() with the station file it needs and then works on the real main window,
// station and traffic window. Messages that would open a box are collected in the prompter, where
// the tests read and clear them.
class Setup : public ::testing::Test
{
protected:
    // The order counts: the station file has to be there before the runtime starts, and the main
    // window is built on the core of the running one.
    void start(const QByteArray &stationIni)
    {
        TestDirs::write(dirs.hostDir() + "uiview32.ini", stationIni);
        Options o;
        o.applicationDir = dirs.appDir();
        o.dirGiven = true;
        o.executablePath = QStringLiteral("/opt/gp/guidepost");
        o.hostDir = dirs.hostDir();
        runtime = std::make_unique<Runtime>(o);
        // Created before the start, so that it also catches what the station transmits while
        // starting. TrafficHoldsTheStartUpTransmissionAndOpensAtTheLeft depends on this.
        traffic = new TrafficWindow(runtime->station());
        QString error;
        ASSERT_TRUE(runtime->start(prompter, &error)) << error.toStdString();
        form = std::make_unique<MainWindow>(runtime->core(), prompter);
        setUpStationWindows(*form, *runtime, traffic);
        form->show();
    }
    void TearDown() override
    {
        // The main window was built on the runtime's core, so it goes first.
        form.reset();
        runtime.reset();
    }
    // Opens the window through its menu action, as the operator would, and finds it by name below
    // the main window. The result is null if it did not open, so callers assert it.
    StationSetup *openSetup()
    {
        form->findChild<QAction *>(QStringLiteral("menuStationSetup"))->trigger();
        return form->findChild<StationSetup *>(QStringLiteral("StationSetup"));
    }
    template<class W> static W *child(QWidget *w, const char *name)
    {
        W *c = w->findChild<W *>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    QByteArray stationFile() const { return TestDirs::read(dirs.hostDir() + "uiview32.ini"); }

    TestDirs dirs;
    ScriptedPrompter prompter;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<MainWindow> form;
    TrafficWindow *traffic = nullptr;
};

// A station not yet set up: placeholder callsign, zero position and a loopback port. The passcode
// is there so that tests can see it survive an OK that leaves its field empty.
const QByteArray newStation = "[STATION]\r\nCALLSIGN=NOCALL\r\nLATITUDE=0000.00N\r\n"
                              "LONGITUDE=00000.00W\r\n[PORTS]\r\nPORT1=loopback\r\n"
                              "[APRS-IS]\r\nPASSCODE=12345\r\n";

TEST_F(Setup, OkWritesTheFileAndTheStationTransmitsAsTheNewCallsignOnTheNewPort)
{
    start(newStation);
    // A real listener plays the part of the TNC. Port 0 lets the system pick a free one, which is
    // read back through serverPort() and typed into the editor.
    QTcpServer tnc;
    ASSERT_TRUE(tnc.listen(QHostAddress::LocalHost, 0));

    StationSetup *w = openSetup();
    ASSERT_TRUE(w);
    EXPECT_EQ(child<QLineEdit>(w, "stationCallsign")->text(), "NOCALL");
    // The passcode is never shown back.
    EXPECT_EQ(child<QLineEdit>(w, "aprsIsPasscode")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(w, "aprsIsPasscode")->echoMode(), QLineEdit::Password);

    // Typed with blanks and small letters; file, settings and packets must all show DL0GP-10.
    child<QLineEdit>(w, "stationCallsign")->setText(" dl0gp-10 ");
    child<QLineEdit>(w, "stationLatitude")->setText("5241.00N");
    child<QLineEdit>(w, "stationLongitude")->setText("00230.00W");
    auto *ports = child<QListWidget>(w, "stationPorts");
    ASSERT_EQ(ports->count(), 1);
    // The row is selected first, because the Remove button works on the current row.
    ports->setCurrentRow(0);
    child<QPushButton>(w, "portRemove")->click();
    // A port is added in the port editor; a wrong value is explained there
    // and the editor stays open.
    child<QPushButton>(w, "portAdd")->click();
    // The click has returned although the editor is open, so the editor does not block and can be
    // driven from here.
    auto *editor = w->findChild<PortEditor *>(QStringLiteral("PortEditor"));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->description(), "kiss-tcp:127.0.0.1:8001");
    child<QLineEdit>(editor, "portTcpPort")->setText("99999");
    child<QPushButton>(editor, "portOk")->click();
    // An ASSERT, since the next line reads the first message.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].contains("out of range"))
        << prompter.messages[0].toStdString();
    EXPECT_TRUE(editor->isVisible());
    // The old port was removed and the new one refused, so the list is empty until the editor
    // accepts a value.
    EXPECT_EQ(ports->count(), 0);
    // Cleared so that the emptiness checks further down speak of later steps alone.
    prompter.messages.clear();
    child<QLineEdit>(editor, "portTcpPort")->setText(QString::number(tnc.serverPort()));
    shot(editor, "port-editor");
    child<QPushButton>(editor, "portOk")->click();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join("|").toStdString();
    ASSERT_EQ(ports->count(), 1);
    EXPECT_EQ(ports->item(0)->text(),
              QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(tnc.serverPort()));

    w->adjustSize();
    shot(w, "station-setup");
    child<QPushButton>(w, "stationOk")->click();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join("|").toStdString();
    EXPECT_FALSE(w->isVisible());

    const QByteArray ini = stationFile();
    EXPECT_TRUE(ini.contains("CALLSIGN=DL0GP-10\r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("PORT1=kiss-tcp:127.0.0.1:" + QByteArray::number(tnc.serverPort())));
    EXPECT_FALSE(ini.contains("loopback"));
    EXPECT_TRUE(ini.contains("PASSCODE=12345\r\n")) << "an empty field keeps the passcode";
    // The mask covers the group and other bits of Qt's permission flags. None may be set, since
    // the file holds the passcode; the owner's bits are left out of the check.
    EXPECT_EQ(QFile::permissions(dirs.hostDir() + "uiview32.ini") & 0x0077, 0);

    // One callsign: the add-on's follows.
    EXPECT_EQ(runtime->core().settings.CALLSIGN, "DL0GP-10");
    EXPECT_TRUE(TestDirs::read(dirs.appDir() + "/guidepost.ini").contains("CALLSIGN=DL0GP-10\r\n"));

    // The station runs on the new port and sends the service object as DL0GP-10.
    ASSERT_TRUE(waitFor([&] { return tnc.hasPendingConnections(); }));
    QTcpSocket *link = tnc.nextPendingConnection();
    QByteArray bytes;
    // TCP may deliver a frame in pieces, so the bytes are gathered over the polls and the whole
    // buffer is decoded again each time until one packet is complete.
    ASSERT_TRUE(waitFor([&] {
        bytes += link->readAll();
        return !kissPackets(bytes).isEmpty();
    }));
    const Packet p = kissPackets(bytes).first();
    EXPECT_EQ(p.source, "DL0GP-10");
    EXPECT_TRUE(p.info.contains("Msg ?INFO to DL0GP-10 for commands")) << p.info.constData();
    // One port, not two: the loopback removed in the dialog is gone from the running station as
    // well, which is why its menu entry is disabled below.
    EXPECT_EQ(runtime->station().ports().size(), 1);
    EXPECT_TRUE(form->findChild<QLabel *>("portStatus")->toolTip().contains("kiss-tcp:127.0.0.1"));
    EXPECT_FALSE(form->findChild<QAction *>("menuStationLoopback")->isEnabled());
    // The Traffic window followed the new station.
    EXPECT_TRUE(waitFor([&] {
        return child<QPlainTextEdit>(traffic, "trafficLog")->toPlainText().contains("DL0GP-10>");
    }));
}

TEST_F(Setup, EditShowsThePortInItsFieldsAndCancelKeepsIt)
{
    start("[STATION]\r\nCALLSIGN=NOCALL\r\n[PORTS]\r\nPORT1=loopback\r\n"
          "PORT2=kiss-serial:/dev/ttyUSB0:19200,channel=2\r\n");
    StationSetup *w = openSetup();
    ASSERT_TRUE(w);
    auto *ports = child<QListWidget>(w, "stationPorts");
    ASSERT_EQ(ports->count(), 2);
    ports->setCurrentRow(1);
    child<QPushButton>(w, "portEdit")->click();
    auto *editor = w->findChild<PortEditor *>(QStringLiteral("PortEditor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(child<QComboBox>(editor, "portKind")->currentData().toString(), "kiss-serial");
    EXPECT_EQ(child<QComboBox>(editor, "portDevice")->currentText(), "/dev/ttyUSB0");
    EXPECT_EQ(child<QComboBox>(editor, "portBaud")->currentText(), "19200");
    EXPECT_EQ(child<QSpinBox>(editor, "portChannel")->value(), 2);
    // Changed and then cancelled: the list must still show 19200 afterwards.
    child<QComboBox>(editor, "portBaud")->setCurrentText("38400");
    child<QPushButton>(editor, "portCancel")->click();
    EXPECT_EQ(ports->item(1)->text(), "kiss-serial:/dev/ttyUSB0:19200,channel=2");
    // The closed editor is deleted through a deferred event, which is delivered here by hand.
    // Otherwise the lookup by name after the second click on Edit could find the old editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor goes
    EXPECT_FALSE(w->findChild<PortEditor *>(QStringLiteral("PortEditor")));

    child<QPushButton>(w, "portEdit")->click();
    editor = w->findChild<PortEditor *>(QStringLiteral("PortEditor"));
    ASSERT_TRUE(editor);
    // Channel 0 takes the suffix out of the description: ",channel=2" disappears and the rest of
    // the line stays as it was before the cancelled edit.
    child<QSpinBox>(editor, "portChannel")->setValue(0);
    child<QPushButton>(editor, "portOk")->click();
    EXPECT_EQ(ports->item(1)->text(), "kiss-serial:/dev/ttyUSB0:19200");
    EXPECT_EQ(ports->item(0)->text(), "loopback");
}

// One wrong entry: the object name of the line edit, the text typed into it and a part of the
// message that must follow.
struct Mistake
{
    const char *field;
    const char *value;
    const char *says;
};

// Setup is already a test class, so the parameter comes in through WithParamInterface.
// TestWithParam would bring a second Test base with it.
class SetupMistakes : public Setup, public ::testing::WithParamInterface<Mistake>
{
};

TEST_P(SetupMistakes, SayWhatIsWrongAndKeepTheDialogOpen)
{
    start(newStation);
    // Read before the dialog opens, so the comparison at the end covers everything the dialog
    // does.
    const QByteArray before = stationFile();
    StationSetup *w = openSetup();
    ASSERT_TRUE(w);
    // All three fields start valid, because the file holds a placeholder callsign and position.
    // The parameter then spoils one field, and exactly one message must result.
    child<QLineEdit>(w, "stationCallsign")->setText("DL0GP");
    child<QLineEdit>(w, "stationLatitude")->setText("5241.00N");
    child<QLineEdit>(w, "stationLongitude")->setText("00230.00W");
    child<QLineEdit>(w, GetParam().field)->setText(QString::fromUtf8(GetParam().value));
    child<QPushButton>(w, "stationOk")->click();
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].contains(QString::fromUtf8(GetParam().says)))
        << prompter.messages[0].toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(stationFile(), before);
}

// A station position and a map corner have different formats. "52.41N" is refused as the station's
// latitude here, although readCornerText takes it as 52 degrees 41 minutes. The last row has the
// right shape for a corner but lies beyond 90 degrees.
INSTANTIATE_TEST_SUITE_P(
    Fields, SetupMistakes,
    ::testing::Values(Mistake{"stationCallsign", "NOCALL", "not a valid callsign"},
                      Mistake{"stationCallsign", "DL0GP-99", "not a valid callsign"},
                      Mistake{"stationLatitude", "52.41N", "not an APRS position like 5241.00N"},
                      Mistake{"stationLongitude", "230.00W", "like 00230.00W"},
                      Mistake{"aprsIsPasscode", "secret", "passcode is a number"},
                      Mistake{"mapFile", "/nonexistent/map.png", "does not exist"},
                      Mistake{"calTopLat", "95.00.00N", "top left latitude \"95.00.00N\""}));

TEST_F(Setup, CalibrationIsCheckedAndWrittenBesideTheMap)
{
    start(newStation);
    StationSetup *w = openSetup();
    ASSERT_TRUE(w);
    // The path is taken from the dialog, since the .inf file checked at the end lies beside this
    // map.
    const QString map = child<QLineEdit>(w, "mapFile")->text();
    ASSERT_FALSE(map.isEmpty()) << "the world map is in use";
    EXPECT_FALSE(child<QLabel>(w, "mapPreview")->pixmap().isNull());
    child<QLineEdit>(w, "stationCallsign")->setText("DL0GP");
    child<QLineEdit>(w, "stationLatitude")->setText("5241.00N");
    child<QLineEdit>(w, "stationLongitude")->setText("00230.00W");
    // Names and values are paired by position. The first set puts the top at 51 degrees north and
    // the bottom at 52, so each corner is readable but the pair is the wrong way round.
    const char *cal[] = {"calTopLat", "calLeftLon", "calBottomLat", "calRightLon", "calTitle"};
    const char *values[] = {"51.00.00N", "003.00.00W", "52.00.00N", "001.00.00W", "Shropshire"};
    for (int i = 0; i < 5; ++i)
        child<QLineEdit>(w, cal[i])->setText(QString::fromLatin1(values[i]));
    child<QPushButton>(w, "stationOk")->click();
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].contains("north of")) << prompter.messages[0].toStdString();

    prompter.messages.clear();
    // 53 lies north of 52, so the pair is now in order. The small n must be written as a capital.
    child<QLineEdit>(w, "calTopLat")->setText("53.00.00n");
    child<QPushButton>(w, "stationOk")->click();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join("|").toStdString();
    // The replacement works on a copy, because QString::replace changes the string it is called
    // on.
    const QByteArray inf = TestDirs::read(
        QString(map).replace(QStringLiteral(".jpg"), QStringLiteral(".inf")));
    // The file holds one value a line: top latitude, left longitude, bottom latitude, right
    // longitude and the title in double quotes.
    EXPECT_EQ(inf, "53.00.00N\r\n003.00.00W\r\n52.00.00N\r\n001.00.00W\r\n\"Shropshire\"\r\n");
}

// The Loopback window is a place to try things: it refuses a sender the
// station would not answer, follows its lines, and stays open with them
// when Station Setup's OK opens the station afresh.
TEST_F(Setup, LoopbackRefusesSilentSendersAndKeepsItsLinesAcrossARestart)
{
    start("[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n"
          "[PORTS]\r\nPORT1=loopback\r\n");
    form->findChild<QAction *>(QStringLiteral("menuStationLoopback"))->trigger();
    QCoreApplication::processEvents();
    // A QPointer becomes null when its widget is deleted, so the check after the restart can tell
    // a closed window from an open one without touching freed memory.
    QPointer<QWidget> loop = form->findChild<QWidget *>(QStringLiteral("loopbackWindow"));
    ASSERT_TRUE(loop);
    auto *from = child<QLineEdit>(loop, "senderEdit");
    auto *send = child<QPushButton>(loop, "sendButton");
    auto *log = child<QPlainTextEdit>(loop, "repliesLog");
    // Four reasons to refuse: the placeholder, the station's own callsign in small letters, a
    // suffix of 16 and a name that is too long.
    for (const char *silent : {"NOCALL", "dl0gp", "DL9VIS-16", "TOOLONGCALL"}) {
        from->setText(QString::fromLatin1(silent));
        send->click();
        EXPECT_TRUE(log->toPlainText().endsWith("cannot be a sender's callsign: the station "
                                                "answers callsigns such as DL9VIS or DL9VIS-1, "
                                                "not NOCALL and not its own"))
            << silent;
    }
    EXPECT_EQ(log->toPlainText().count("cannot be a sender's callsign"), 4);
    // A refusal alone is not enough: no line may claim that anything was sent.
    EXPECT_FALSE(log->toPlainText().contains("sent "));
    // A box full of lines still follows the newest.
    from->setText("DL9VIS");
    // Forty sends serve two checks: they fill the box beyond its height, and they outrun the loop
    // guard.
    for (int i = 0; i < 40; ++i)
        send->click();
    QCoreApplication::processEvents();
    QScrollBar *down = log->verticalScrollBar();
    // Without this the next check would also pass for a box that has nothing to scroll, where both
    // values are 0.
    EXPECT_GT(down->maximum(), 0);
    EXPECT_EQ(down->value(), down->maximum());
    EXPECT_TRUE(log->toPlainText().contains("received  DL0GP>"));
    // Forty questions in a row are more than the loop guard lets through:
    // the window says why the last ones got no answer.
    EXPECT_TRUE(QTest::qWaitFor([log] {
        return log->toPlainText().contains("no answer: the station's loop guard held the "
                                           "message back");
    }));

    // Marks where the old station's lines end. After the restart the log must begin with exactly
    // this text, and the new reply is searched for behind it.
    const QString before = log->toPlainText();
    StationSetup *w = openSetup();
    ASSERT_TRUE(w);
    child<QPushButton>(w, "stationOk")->click();
    ASSERT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join("|").toStdString();
    QCoreApplication::processEvents();
    ASSERT_TRUE(loop) << "the window closed at the restart";
    EXPECT_TRUE(loop->isVisible());
    EXPECT_EQ(log->toPlainText().left(before.size()), before);
    // It talks to the new station's port.
    send->click();
    QCoreApplication::processEvents();
    EXPECT_GT(log->toPlainText().size(), before.size());
    // Answers from before the restart are in the log already, so searching all of it would prove
    // nothing.
    EXPECT_TRUE(log->toPlainText().mid(before.size()).contains("received  DL0GP>"));
}

// What Station Setup accepts for a corner is what the map reads from the
// file it writes: hundredths of a minute, any number of degree digits,
// decimals optional; what the map would misread is refused.
TEST(CalibrationCorners, AcceptedIsWhatTheMapReads)
{
    struct Case
    {
        const char *text;
        bool isLat;
        double degrees; // NaN: refused
    };
    // Marks a refused text. NaN is unequal even to itself, so it is tested with isnan and not by
    // comparison.
    const double no = std::nan("");
    // South and west are negative: "89.59.75S" is -(89 + 59.75 / 60), about -89.9958. Commas count
    // as points, leading zeros do no harm and 180 itself is allowed. Minutes of 60, a letter of
    // the other axis and a missing or leading letter are refused.
    const Case cases[] = {
        {"89.59.75S", true, -(89 + 59.75 / 60)},
        {"52.41N", true, 52 + 41 / 60.0},
        {"2.30.5w", false, -(2 + 30.5 / 60)},
        {"0052.41.00N", true, 52 + 41 / 60.0},
        {"180.00.00E", false, 180.0},
        {"52,41,00N", true, 52 + 41 / 60.0},
        {"52.60.00N", true, no},
        {"91.00.00N", true, no},
        {"181.00.00W", false, no},
        {"52.41.00E", true, no},
        {"002.30.00N", false, no},
        {"52:41N", true, no},
        {"52.41.00", true, no},
        {"N52.41.00", true, no},
    };
    TestDirs dirs;
    const QString map = dirs.hostDir() + "corner.png";
    for (const Case &c : cases) {
        const std::optional<double> read = readCornerText(QString::fromLatin1(c.text), c.isLat);
        ASSERT_EQ(read.has_value(), !std::isnan(c.degrees)) << c.text;
        if (!read)
            continue;
        // A hundredth of a minute is about 0.00017 degrees, so a tolerance of 0.0001 still notices
        // an error of one step in the last digit.
        EXPECT_NEAR(*read, c.degrees, 1e-4) << c.text;
        // Written as the dialog writes it and read back by the map.
        QStringList values = c.isLat ? QStringList{c.text, "003.00.00W", "-", "001.00.00W", "T"}
                                     : QStringList{"53.00.00N", c.text, "52.00.00N", "-", "T"};
        // Replaces the "-" placeholders with a fixed opposite side. The pair is not always in map
        // order, as with a top of 89.59.75S over a bottom of 00.00.00S, so neither writing nor
        // loading may refuse that here; the order is the business of calibrationProblem below.
        values[2] = c.isLat ? QStringLiteral("00.00.00S") : QStringLiteral("52.00.00N");
        values[3] = c.isLat ? QStringLiteral("001.00.00W") : QStringLiteral("179.00.00E");
        QString why;
        ASSERT_TRUE(writeMapInfo(map, values, &why)) << why.toStdString();
        MapState m;
        ASSERT_TRUE(loadMapInfo(m, map)) << c.text;
        EXPECT_NEAR(c.isLat ? m.topLat : m.leftLon, *read, 1e-4) << c.text;
    }
    // The widest map in this test is accepted, which is reported as an empty string. The three
    // checks after it each break one rule: top above bottom, left before right, and no double
    // quote in the title, which stands in quotes in the file.
    EXPECT_EQ(calibrationProblem({"89.59.75N", "179.59.99W", "89.59.75S", "179.59.99E", "World"}),
              QString());
    EXPECT_TRUE(calibrationProblem({"52.00.00N", "003.00.00W", "53.00.00N", "001.00.00W", "T"})
                    .contains("north of"));
    EXPECT_TRUE(calibrationProblem({"53.00.00N", "001.00.00W", "52.00.00N", "003.00.00W", "T"})
                    .contains("west of"));
    EXPECT_TRUE(calibrationProblem({"53.00.00N", "003.00.00W", "52.00.00N", "001.00.00W", "\"T"})
                    .contains("double quote"));
}

TEST_F(Setup, FirstRunWritesBothFilesAndTheStationGoesOnWithTheCallsign)
{
    start(newStation);
    FirstRunDialog dialog(*runtime, runtime->core(), prompter);
    child<QLineEdit>(&dialog, "firstCallsign")->setText("G4ABC");
    // A form that a map corner allows but a station position does not, so OK has to stop at the
    // latitude.
    child<QLineEdit>(&dialog, "firstLatitude")->setText("52.41N");
    dialog.show();
    dialog.adjustSize();
    shot(&dialog, "first-run");
    dialog.okClicked();
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].contains("latitude")) << prompter.messages[0].toStdString();

    child<QLineEdit>(&dialog, "firstLatitude")->setText("5241.00n");
    child<QLineEdit>(&dialog, "firstLongitude")->setText("00230.00W");
    dialog.okClicked();
    // The messages were not cleared, so a count still at one means that the second OK added none.
    EXPECT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The three lines are searched for as one block, which also checks their order and line ends.
    // The small n typed above has become a capital.
    EXPECT_TRUE(
        stationFile().contains("CALLSIGN=G4ABC\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n"))
        << stationFile().constData();
    EXPECT_TRUE(stationFile().contains("PASSCODE=12345")) << "the rest of the file stays";
    const QByteArray ini = TestDirs::read(dirs.appDir() + "/guidepost.ini");
    EXPECT_TRUE(ini.contains("CALLSIGN=G4ABC\r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("GUIDEPOST_LAT=5241.00N\r\nGUIDEPOST_LON=00230.00W\r\n"))
        << ini.constData();
    // The running station and the add-on must both use the new callsign, not just the two files.
    EXPECT_EQ(runtime->station().callsign(), "G4ABC");
    EXPECT_EQ(runtime->core().settings.CALLSIGN, "G4ABC");
}

TEST_F(Setup, TrafficHoldsTheStartUpTransmissionAndOpensAtTheLeft)
{
    start(newStation);
    auto *log = child<QPlainTextEdit>(traffic, "trafficLog");
    // No transmission was asked for in this test: the line comes from start(), before the window
    // was ever opened.
    EXPECT_TRUE(log->toPlainText().contains(";GUIDEPOST*")) << log->toPlainText().toStdString();
    form->findChild<QAction *>("menuStationTraffic")->trigger();
    // Sixty lines of more than 400 characters overflow the box both ways. Following the newest
    // line must move it down but not to the right.
    for (int i = 0; i < 60; ++i)
        traffic->appendLine(QStringLiteral("port 1  RX  ") + QString(400, u'X'));
    QCoreApplication::processEvents();
    EXPECT_EQ(log->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
    // Shows that there was something to scroll, so the equality above is not just 0 with 0.
    EXPECT_GT(log->verticalScrollBar()->maximum(), 0);
    shot(traffic, "traffic");

    // Chosen from the menu, a minimised window comes back.
    traffic->showMinimized();
    form->findChild<QAction *>("menuStationTraffic")->trigger();
    EXPECT_FALSE(traffic->isMinimized());
}

// The phase outranks the text: a receive-only port whose text begins with "connected to" must not
// be shown as connected. Otherwise the text is cut to its first words, except that a reconnecting
// port keeps its delay, and an empty text falls back on the phase, as in "opening".
TEST(StatusStrip, ShortPortStatesWithTheFullTextAsToolTip)
{
    using P = PortState::Phase;
    const struct
    {
        PortState state;
        const char *shown;
    } cases[] = {
        {{P::Up, "loopback ready"}, "loopback ready"},
        {{P::Up, "connected to 127.0.0.1:8001"}, "connected"},
        {{P::Up, "logged in to rotate.aprs2.net:14580 as DL0GP"}, "logged in"},
        {{P::Up, "reading standard input"}, "reading"},
        {{P::Connecting, "connecting to 127.0.0.1:8001"}, "connecting"},
        {{P::LoggingIn, "logging in to rotate.aprs2.net:14580"}, "logging in"},
        {{P::Reconnecting, "127.0.0.1:8001: Connection refused; reconnecting in 16 s"},
         "reconnecting in 16 s"},
        {{P::ReceiveOnly, "connected to 127.0.0.1:8001, receive only: not transmitting: the "
                          "station callsign \"NOCALL\" is not valid"},
         "receive only"},
        {{P::Ended, "not connecting: not transmitting: the station callsign \"NOCALL\""},
         "not connecting"},
        {{P::Opening, ""}, "opening"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MainWindow::shortPortState(c.state), QString::fromUtf8(c.shown))
            << c.state.text().toStdString();
}

// The length is measured on the upper-cased name, where the sharp s becomes SS: the first name
// grows from eight characters to nine. The second grows from six to seven and fits, so it reaches
// the check of its letters and fails there.
TEST(CommandName, AtMostEightCharactersAsStored)
{
    ScriptedPrompter prompter;
    // Eight characters as typed, nine once upper-cased: too long.
    EXPECT_FALSE(commandprompts::nameAcceptable(prompter, QStringLiteral("straßeab")));
    // Within the length, but not a name that can go on the air.
    EXPECT_FALSE(commandprompts::nameAcceptable(prompter, QStringLiteral("straße")));
    EXPECT_TRUE(commandprompts::nameAcceptable(prompter, QStringLiteral("strasse")));
    // Two messages for three names, in order: the accepted one must not add any.
    EXPECT_EQ(prompter.messages,
              QStringList({"Name length is too long, 8 characters maximum",
                           "Only the letters A-Z, digits and ASCII signs can go on the air in a "
                           "command name: \"ß\" is not allowed"}));
}

// A message box shown while the mouse is pressed takes the rest of the
// click: the release never reaches the button. This filter does the same.
class SwallowReleaseAfterMessage : public QObject
{
public:
    explicit SwallowReleaseAfterMessage(ScriptedPrompter &p)
        : prompter(p)
    {
    }
    // Sits on the button and sees its events first. It notes how many messages there were at the
    // press and drops the release if more have come since; with no new message the click goes
    // through untouched.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            messagesAtPress = prompter.messages.size();
        if (e->type() == QEvent::MouseButtonRelease && prompter.messages.size() > messagesAtPress)
            return true;
        return QObject::eventFilter(o, e);
    }
    ScriptedPrompter &prompter;
    // Set anew at each press, so messages from before the click do not count.
    qsizetype messagesAtPress = 0;
};

TEST(SetupDialogClick, OkActsOnceTheFieldCheckIsDismissedAndCancelChecksNothing)
{
    for (const char *button : {"okButton", "cancelButton"}) {
        TestDirs dirs;
        ScriptedPrompter prompter;
        GuidepostCore core(dirs.appDir(), QStringLiteral("/x"));
        SetupDialog dialog(core, prompter);
        dialog.fillFromSettings();
        dialog.show();
        // The field check hangs on the focus leaving the line edit, and focus moves between
        // widgets of the active window.
        QApplication::setActiveWindow(&dialog);
        auto *text1 = dialog.findChild<QLineEdit *>("callsignEdit");
        text1->setFocus();
        // Eleven letters, two over the limit. When the focus leaves the field the message comes
        // and the entry is cut, so OK then stores the first nine in capitals. In the SetupBothWays
        // tests the focus does not move, and a callsign of ten is refused.
        text1->setText("abcdefghijk");
        auto *b = dialog.findChild<QPushButton *>(button);
        SwallowReleaseAfterMessage swallow(prompter);
        b->installEventFilter(&swallow);
        // Through the window, as a real click comes, so that it moves the focus.
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {},
                          b->mapTo(&dialog, b->rect().center()));
        const bool ok = qstrcmp(button, "okButton") == 0;
        // What Cancel throws away is not checked.
        EXPECT_EQ(prompter.messages,
                  ok ? QStringList({"Callsign is a maximum length of 9"}) : QStringList())
            << button;
        // Both buttons must close the dialog with one click, even where a message came in between
        // and took the release away.
        EXPECT_FALSE(dialog.isVisible()) << button << " was swallowed";
        EXPECT_EQ(dialog.result(),
                  qstrcmp(button, "okButton") == 0 ? QDialog::Accepted : QDialog::Rejected);
        if (qstrcmp(button, "okButton") == 0) {
            EXPECT_EQ(core.settings.CALLSIGN, "ABCDEFGHI");
        }
    }
}

} // namespace
