// The focus after a prompt or a message box, on a real X server: the
// offscreen platform moves no focus, so this test starts Debian's Xvfb
// itself (and is skipped, saying so, where it cannot).

#include "core/guidepostcore.h"
#include "gui/dialogprompter.h"
#include "gui/mainwindow.h"
#include "gui/setupdialog.h"
#include "support/testdirs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

QString skipReason;

// Starts Xvfb on a free display; the reason it could not, or empty.
QString startXvfb(QProcess &xvfb)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return QStringLiteral("Xvfb is not installed (Debian: xvfb)");
    for (int display = 71; display < 99; ++display) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
        if (QFileInfo::exists(socket)
            || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
            continue;
        xvfb.start(program, {QStringLiteral(":%1").arg(display), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1280x900x24")});
        if (!xvfb.waitForStarted(5000))
            return QStringLiteral("Xvfb did not start: %1").arg(xvfb.errorString());
        for (int i = 0; i < 100 && !QFileInfo::exists(socket); ++i) {
            if (xvfb.state() != QProcess::Running)
                break;
            QThread::msleep(50);
        }
        if (QFileInfo::exists(socket)) {
            qputenv("DISPLAY", QStringLiteral(":%1").arg(display).toLatin1());
            return {};
        }
        xvfb.kill();
        xvfb.waitForFinished();
    }
    return QStringLiteral("Xvfb found no free display");
}

// The top-level windows of the X server that are mapped and whose class
// is guidepost's (the program's, not this test's own).
int programWindowsShown()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return 0;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root),
                                                        nullptr);
    if (!tree)
        return 0;
    int shown = 0;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(
            c, xcb_get_window_attributes(c, children[i]), nullptr);
        xcb_get_property_reply_t *cls = xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
            nullptr);
        if (a && cls && a->map_state == XCB_MAP_STATE_VIEWABLE) {
            const QByteArray name(static_cast<const char *>(xcb_get_property_value(cls)),
                                  xcb_get_property_value_length(cls));
            // The instance name, then the class name.
            shown += name.split('\0').value(0) == "guidepost";
        }
        free(a);
        free(cls);
    }
    free(tree);
    return shown;
}

// Waits until the active window is want, or a while has passed.
QWidget *settledActiveWindow(QWidget *want)
{
    (void)QTest::qWaitFor([want] { return QApplication::activeWindow() == want; }, 3000);
    QTest::qWait(100); // and it stays there
    return QApplication::activeWindow();
}

class Focus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!skipReason.isEmpty())
            GTEST_SKIP() << skipReason.toStdString();
        core = std::make_unique<GuidepostCore>(dirs.appDir(), QStringLiteral("/x"));
        form = std::make_unique<MainWindow>(*core, prompter);
        prompter.setParent(form.get());
        form->setGeometry(0, 0, 1000, 700);
        form->show();
        setup = new SetupDialog(*core, prompter, form.get());
        setup->show();
        setup->activateWindow();
        ASSERT_EQ(settledActiveWindow(setup), setup) << "the X server gave no focus at all";
        // Each box or prompt is answered with Enter as soon as it is up.
        QObject::connect(&answer, &QTimer::timeout, [] {
            if (QWidget *m = QApplication::activeModalWidget())
                QTest::keyClick(m, Qt::Key_Return);
        });
        answer.start(100);
    }
    void TearDown() override
    {
        answer.stop();
        form.reset();
        core.reset();
    }

    TestDirs dirs;
    DialogPrompter prompter;
    std::unique_ptr<GuidepostCore> core;
    std::unique_ptr<MainWindow> form;
    SetupDialog *setup = nullptr;
    QTimer answer;
};

} // namespace

TEST_F(Focus, ReturnsToTheAskingWindowAfterTwoBoxesInARow)
{
    prompter.tell(QStringLiteral("Callsign is a maximum length of 9"));
    prompter.tell(QStringLiteral("Text truncated as maximum length is 36 characters"));
    EXPECT_EQ(settledActiveWindow(setup), setup);
    // The operator's next Enter goes to the Setup window, not the map.
    EXPECT_TRUE(setup->isActiveWindow());
    EXPECT_FALSE(form->isActiveWindow());
}

TEST_F(Focus, ReturnsToTheAskingWindowAfterAPromptAndABox)
{
    prompter.ask(QStringLiteral("Export"), QStringLiteral("File name"), QStringLiteral("a.pos"));
    prompter.tell(QStringLiteral("Overlay File Has Been Created"));
    EXPECT_EQ(settledActiveWindow(setup), setup);
}

// The program on the X server ends at the first SIGTERM (a session's end,
// systemd): with the station's windows as X11 tool windows the first close
// request passed without closing the main window.
TEST(Program, EndsAtTheFirstSigtermWithItsWindowsOpen)
{
    if (!skipReason.isEmpty())
        GTEST_SKIP() << skipReason.toStdString();
    TestDirs dirs;
    const QString map = dirs.hostDir() + "world.jpg";
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/xplanet/images/earth.jpg"), map));
    TestDirs::write(dirs.hostDir() + "world.inf",
                    "90.00.00N\r\n180.00.00W\r\n90.00.00S\r\n180.00.00E\r\n\"World\"\r\n");
    TestDirs::write(dirs.hostDir() + "uiview32.ini",
                    "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\n"
                    "LONGITUDE=00230.00W\r\n[PORTS]\r\nPORT1=loopback\r\n[MAP]\r\nFILE="
                        + map.toUtf8() + "\r\n");
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(
        QStringLiteral(GP_BINARY_DIR "/src/app/guidepost"),
        {QStringLiteral("--dir"), dirs.appDir(), QStringLiteral("--host-dir"), dirs.hostDir()});
    ASSERT_TRUE(program.waitForStarted(5000));
    // Up, with the Loopback window open beside the map.
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += program.readAll();
            return out.contains("loopback ready");
        },
        10000))
        << out.constData();
    // The map and the Loopback window on the X server.
    ASSERT_TRUE(QTest::qWaitFor([] { return programWindowsShown() >= 2; }, 10000))
        << programWindowsShown() << " windows shown\n"
        << out.constData();
    program.terminate(); // one SIGTERM
    const bool ended = program.waitForFinished(5000);
    if (!ended)
        program.kill();
    EXPECT_TRUE(ended) << "still running after one SIGTERM";
    EXPECT_EQ(program.exitCode(), 0);
}

int main(int argc, char **argv)
{
    QProcess xvfb;
    skipReason = startXvfb(xvfb);
    if (skipReason.isEmpty())
        qputenv("QT_QPA_PLATFORM", "xcb");
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (xvfb.state() == QProcess::Running) {
        xvfb.terminate();
        if (!xvfb.waitForFinished(3000))
            xvfb.kill();
    }
    return result;
}
