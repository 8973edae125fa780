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
    for (int i = 1; i <= 5; ++i) {
        auto *label = form.findChild<QLabel *>(QStringLiteral("Label%1").arg(i));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QStringLiteral("Label%1").arg(i));
    }
    auto *dirLabel = form.findChild<QLabel *>(QStringLiteral("applicationDir"));
    ASSERT_TRUE(dirLabel);
    EXPECT_EQ(dirLabel->text(), dirs.appDir());
    EXPECT_FALSE(dirLabel->isVisibleTo(&form));

    auto *exit = form.findChild<QAction *>(QStringLiteral("menuExit"));
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->text(), QStringLiteral("E&xit"));
    auto *refresh = form.findChild<QToolButton *>(QStringLiteral("Command2"));
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->toolTip(), QStringLiteral("Force MAP Refresh from UI-View32"));
}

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
