// The station's windows: the loopback window sends as a visiting station
// and shows the replies; the Traffic window logs every packet.

#include "core/guidepostcore.h"
#include "gui/loopbackwindow.h"
#include "gui/mainwindow.h"
#include "gui/stationwindows.h"
#include "gui/trafficwindow.h"
#include "station/ports/loopbackport.h"
#include "station/ports/port.h"
#include "station/stationfixture.h"
#include "support/scriptedprompter.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace guidepost;
using namespace guidepost::test;

// Adds nothing to the fixture; it gives these tests a suite name of their own. The station, its
// clock and the lists of what was notified and sent come from StationFixture.
class StationWindows : public StationFixture
{
};

TEST_F(StationWindows, VisitorAsksAndSeesTheReplies)
{
    openStation();
    // Both windows are created before anything is sent, so that they can follow the whole
    // exchange.
    TrafficWindow traffic(station);
    LoopbackWindow loop(station, *station.loopback());
    loop.findChild<QLineEdit *>("senderEdit")->setText("dl9vis");
    loop.findChild<QLineEdit *>("messageEdit")->setText("?SHOP");
    loop.findChild<QPushButton *>("sendButton")->click();
    // Two rounds of the event loop, so that work queued by the click, and work queued in turn by
    // handling it, is done before the checks.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    ASSERT_EQ(notified.size(), 1);
    // The sender was typed in lower case and must reach the station in capitals.
    EXPECT_EQ(notified[0].callsign, "DL9VIS");
    const QString replies = loop.findChild<QPlainTextEdit *>("repliesLog")->toPlainText();
    // An APRS message pads the addressee to nine characters, hence four blanks after DL0GP and
    // three after DL9VIS. The number after "{" is what the other side acknowledges: {1 is answered
    // by ack1, and the reply's own {01 by ack01.
    EXPECT_TRUE(replies.contains("sent      DL9VIS>APRS::DL0GP    :?SHOP{1"));
    EXPECT_TRUE(replies.contains("received  DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL9VIS   :ack1"));
    EXPECT_TRUE(replies.contains("received  DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL9VIS   :Open 9-18{01"));

    // The visitor acknowledged the reply: no retry follows.
    takeSent();
    // The call before this one discards what the exchange itself sent, so whatever is found after
    // the clock moves on would be a retry.
    advance(600);
    EXPECT_TRUE(takeSent().isEmpty());

    const QString log = traffic.findChild<QPlainTextEdit *>("trafficLog")->toPlainText();
    // Directions are the station's here: what the loopback window calls sent is RX in this log.
    // The ack01 line is the visitor's acknowledgement, which nobody typed.
    EXPECT_TRUE(log.contains("port 1  RX  DL9VIS>APRS::DL0GP    :?SHOP{1"));
    EXPECT_TRUE(log.contains("port 1  TX  DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL9VIS   :ack1"));
    EXPECT_TRUE(log.contains("port 1  RX  DL9VIS>APRS::DL0GP    :ack01"));
}

TEST_F(StationWindows, LoopbackShowsTheLoopGuardOnlyForWhatWasSentThere)
{
    openStation();
    LoopbackWindow loop(station, *station.loopback());
    const int here = station.loopback()->number();
    const QString line = QStringLiteral("Loop guard: message \"?PING\" from %1 acked, not "
                                        "answered: 12 answers in 120 s");
    // The signal is emitted by hand, first for a port number that is not the loopback's. Only the
    // second, with the matching number, may show up in the window.
    Q_EMIT station.messageRefused(here + 1, line.arg("DL1RAD"));
    Q_EMIT station.messageRefused(here, line.arg("DL9VIS"));
    const QString replies = loop.findChild<QPlainTextEdit *>("repliesLog")->toPlainText();
    EXPECT_FALSE(replies.contains("DL1RAD")) << replies.toStdString();
    // The window rewords the line: the "Loop guard: " prefix goes, and the rest, from "message" to
    // "120 s", is put in brackets after its own explanation.
    EXPECT_TRUE(replies.endsWith("no answer: the station's loop guard held the message back "
                                 "(message \"?PING\" from DL9VIS acked, not answered: 12 "
                                 "answers in 120 s)"))
        << replies.toStdString();
}

TEST_F(StationWindows, MainWindowGetsStationMenuPortStateAndVisitorWindow)
{
    openStation();
    GuidepostCore core(dirs.appDir(), QStringLiteral("/x"));
    ScriptedPrompter prompter;
    MainWindow form(core, prompter);
    setUpStationWindows(form, station);

    auto *traffic = form.findChild<QAction *>(QStringLiteral("menuStationTraffic"));
    ASSERT_TRUE(traffic);
    ASSERT_TRUE(form.findChild<QAction *>(QStringLiteral("menuStationLoopback")));
    // The expected text is built from the port's current state, so the test does not depend on
    // which state that is.
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("portStatus"))->text(),
              QStringLiteral("Port 1: %1").arg(station.ports().first()->state().text()));

    // Only the loopback port: the visiting station's window opens by itself.
    QCoreApplication::processEvents();
    auto *visitor = form.findChild<QWidget *>(QStringLiteral("loopbackWindow"));
    ASSERT_TRUE(visitor);
    EXPECT_TRUE(visitor->isVisible());
    // It was found as a descendant of the main window, yet it must be a window of its own and not
    // a widget embedded in it.
    EXPECT_TRUE(visitor->isWindow());

    traffic->trigger();
    // No event loop runs in between, so the action has to create and show the window before
    // trigger returns.
    auto *trafficWindow = form.findChild<QWidget *>(QStringLiteral("trafficWindow"));
    ASSERT_TRUE(trafficWindow);
    EXPECT_TRUE(trafficWindow->isVisible());
}

// The station's windows stay above the main window, and the main window
// still closes at the first request (SIGTERM closes it once).
TEST_F(StationWindows, MainWindowClosesAtOnceWithTheStationWindowsAboveIt)
{
    openStation();
    GuidepostCore core(dirs.appDir(), QStringLiteral("/x"));
    ScriptedPrompter prompter;
    MainWindow form(core, prompter);
    setUpStationWindows(form, station);
    form.show();
    QCoreApplication::processEvents();
    form.findChild<QAction *>(QStringLiteral("menuStationTraffic"))->trigger();
    QWidget *traffic = form.findChild<QWidget *>(QStringLiteral("trafficWindow"));
    ASSERT_TRUE(traffic && traffic->isVisible());
    // Qt keeps a window above the parent it was given, so this parent link is what holds the
    // Traffic window on top.
    EXPECT_EQ(traffic->window()->parentWidget(), &form);
    traffic->hide();
    QSignalSpy closing(&form, &MainWindow::closing);
    // close() returns false when the window refuses the request. The spy, set up beforehand, shows
    // that closing was signalled exactly once.
    EXPECT_TRUE(form.close());
    EXPECT_EQ(closing.size(), 1);
    EXPECT_FALSE(form.isVisible());
}
