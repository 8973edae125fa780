// Closing the main window: what the station holds back goes out before the
// withdrawals, as at the end of guidepostd.

#include "core/guidepostcore.h"
#include "gui/mainwindow.h"
#include "gui/stationwindows.h"
#include "station/codec/packet.h"
#include "station/ports/loopbackport.h"
#include "station/station.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

// Works by order alone: what leaves the loopback port is collected in one list, and the places in
// it show what went out before what.
TEST(CloseWindow, HeldBackCopiesGoOutBeforeTheWithdrawals)
{
    TestDirs dirs;
    TestDirs::write(dirs.hostDir() + "uiview32.ini",
                    "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n");
    TestDirs::write(
        dirs.appDir() + "/guidepost.ini",
        "CALLSIGN=DL0GP\r\nINFO_OBJECT_CALL=GUIDEPOST\r\nINFO_OBJECT_TEXT=Msg ?INFO\r\n");
    TestDirs::write(dirs.appDir() + "/guidepost.obj",
                    "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n");
    Station station;
    QString error;
    ASSERT_TRUE(station.open(dirs.hostDir(), {QStringLiteral("loopback")}, &error))
        << error.toStdString();
    QStringList sent;
    // Connected before startUp, so packets sent while starting would be in the list too.
    QObject::connect(station.loopback(), &LoopbackPort::transmitted,
                     [&sent](const Packet &p) { sent << QString::fromUtf8(p.info); });

    GuidepostCore core(dirs.appDir(), QStringLiteral("/x"));
    core.hostLocator.setOverride(dirs.hostDir());
    ScriptedPrompter prompter;
    ASSERT_TRUE(core.startUp(station, prompter, &error)) << error.toStdString();
    MainWindow form(core, prompter);
    setUpStationWindows(form, station);

    // The repeat's ack is held back: an identical copy went out just now.
    const auto query = parseTnc2("DL1ABC-7>APRS,WIDE1-1::DL0GP    :?SHOP{42");
    station.loopback()->injectNow(*query);
    station.loopback()->injectNow(*query);
    // One ack for two queries shows that the second is still waiting. Without this check the count
    // of 2 after the close would not prove that closing sent it.
    ASSERT_EQ(sent.count(QStringLiteral(":DL1ABC-7 :ack42")), 1);

    form.show();
    form.close();
    EXPECT_EQ(sent.count(QStringLiteral(":DL1ABC-7 :ack42")), 2) << sent.join(u'\n').toStdString();
    // The list is searched for a full match, hence the trailing ".*". SHOP is padded to nine
    // characters, and the underscore after them marks a withdrawn object.
    const qsizetype kill = sent.indexOf(QRegularExpression(QStringLiteral(";SHOP     _.*")));
    ASSERT_GE(kill, 0) << sent.join(u'\n').toStdString();
    // lastIndexOf finds the ack released by the close. A missing ack would give -1 and pass here;
    // the count above catches that.
    EXPECT_LT(sent.lastIndexOf(QStringLiteral(":DL1ABC-7 :ack42")), kill);
    EXPECT_TRUE(sent.last().startsWith(QLatin1String(";GUIDEPOST_")));
}
