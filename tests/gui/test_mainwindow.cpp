// The main window's frame: caption, status text, menus, and the closing road.

#include "core/guidepostcore.h"
#include "gui/mainwindow.h"
#include "support/recordinghost.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

// Builds a MainWindow on a GuidepostCore in the folders of TestDirs and reaches its labels,
// buttons and actions by object name, so those names are part of what is tested. The first test
// runs no startUp and reads texts and tool tips; the second starts the core against a
// RecordingHost and compares the Exit action with closing the window.
TEST(MainWindow, ShowsCaptionVersionAndFileMenu)
{
    TestDirs dirs;
    GuidepostCore core(dirs.appDir(), QStringLiteral("/x"));
    ScriptedPrompter prompter;
    MainWindow form(core, prompter);

    EXPECT_EQ(form.windowTitle(), QStringLiteral("UI-Guidepost"));
    auto *status = form.findChild<QLabel *>(QStringLiteral("status"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(), QStringLiteral("UI-Guidepost V2.4.1"));
    // The strip says what is useful: the objects, and once a station is
    // there, what it has on the air and what waits for an acknowledgement.
    auto *objects = form.findChild<QLabel *>(QStringLiteral("objectsCount"));
    ASSERT_TRUE(objects);
    EXPECT_EQ(objects->text(), QStringLiteral("Objects: 0"));
    auto *onAir = form.findChild<QLabel *>(QStringLiteral("onAirCount"));
    auto *waiting = form.findChild<QLabel *>(QStringLiteral("messagesWaiting"));
    ASSERT_TRUE(onAir && waiting);
    // The form is not shown in this test, so isVisible() would be false for every label;
    // isVisibleTo() tells whether the label would appear with the form.
    EXPECT_FALSE(onAir->isVisibleTo(&form));
    form.setStationCounts(3, 1);
    EXPECT_EQ(onAir->text(), QStringLiteral("On the air: 3"));
    EXPECT_EQ(waiting->text(), QStringLiteral("Messages waiting: 1"));
    EXPECT_TRUE(waiting->isVisibleTo(&form));
    auto *dirLabel = form.findChild<QLabel *>(QStringLiteral("applicationDir"));
    ASSERT_TRUE(dirLabel);
    EXPECT_EQ(dirLabel->text(), dirs.appDir());
    // The folder is kept in the label's text although the label itself stays hidden.
    EXPECT_FALSE(dirLabel->isVisibleTo(&form));

    auto *exit = form.findChild<QAction *>(QStringLiteral("menuExit"));
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->text(), QStringLiteral("E&xit"));
    auto *refresh = form.findChild<QToolButton *>(QStringLiteral("refreshMapButton"));
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->toolTip(), QStringLiteral("Force MAP Refresh from the station"));
    EXPECT_EQ(refresh->accessibleName(), refresh->toolTip());
}

// Both halves share one host, so the single kill counted at the end also shows that destroying the
// first form and core sent none. In each block the form is declared after the core it refers to
// and is therefore destroyed before it.
TEST(MainWindow, ExitEndsWithoutWithdrawalAndClosingWithdraws)
{
    TestDirs dirs;
    RecordingHost host;
    ScriptedPrompter prompter;
    {
        GuidepostCore core(dirs.appDir(), QStringLiteral("/x"));
        core.hostLocator.setOverride(dirs.hostDir());
        ASSERT_TRUE(core.startUp(host, prompter, nullptr));
        MainWindow form(core, prompter);
        // The spy has to exist before the action is triggered, or the signal would go uncounted.
        QSignalSpy ended(&core, &GuidepostCore::endRequested);
        form.findChild<QAction *>(QStringLiteral("menuExit"))->trigger();
        EXPECT_EQ(ended.size(), 1);
        EXPECT_TRUE(host.kills.isEmpty());
    }
    {
        GuidepostCore core(dirs.appDir(), QStringLiteral("/x"));
        core.hostLocator.setOverride(dirs.hostDir());
        ASSERT_TRUE(core.startUp(host, prompter, nullptr));
        MainWindow form(core, prompter);
        QSignalSpy closing(&form, &MainWindow::closing);
        form.show();
        form.close();
        EXPECT_EQ(closing.size(), 1);
        ASSERT_EQ(host.kills.size(), 1);
        EXPECT_EQ(host.kills[0].name, QStringLiteral("GUIDEPOST"));
    }
}
