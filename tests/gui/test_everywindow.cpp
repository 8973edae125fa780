// Every window of the program, opened as the operator opens them, on the
// screen ctest gives (800x480 at scale 1, 1280x900 at scale 2, in English,
// German and French): each fits the screen with its contents whole, each
// interactive widget has a name for a screen reader, and the keyboard alone
// places an object, imports an overlay and edits a text. With GP_SHOTS set
// to a folder, each window is saved there as a PNG to be looked at.

#include "core/guidepostcore.h"
#include "core/options.h"
#include "core/runtime.h"
#include "gui/mainwindow.h"
#include "gui/mapview.h"
#include "gui/porteditor.h"
#include "gui/stationsetup.h"
#include "gui/trafficwindow.h"
#include "gui/translations.h"
#include "gui/windowsetup.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

using namespace guidepost;
using namespace guidepost::test;

namespace {

QString shotName;

void shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("GP_SHOTS");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents();
    w->grab().save(QStringLiteral("%1/%2-%3.png").arg(dir, shotName, name));
}

class EveryWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A world map with its calibration, the station in the Midlands.
        const QString mapFile = dirs.hostDir() + "world.jpg";
        ASSERT_TRUE(QFile::copy(QStringLiteral(GP_WORLD_MAP), mapFile));
        TestDirs::write(dirs.hostDir() + "world.inf",
                        "90.00.00N\r\n180.00.00W\r\n90.00.00S\r\n180.00.00E\r\n\"World\"\r\n");
        TestDirs::write(dirs.hostDir() + "uiview32.ini",
                        "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\n"
                        "LONGITUDE=00230.00W\r\n[PORTS]\r\nPORT1=loopback\r\n"
                        "[MAP]\r\nFILE="
                            + mapFile.toUtf8() + "\r\n");
        QDir().mkpath(dirs.hostDir() + "Overlays");
        TestDirs::write(dirs.hostDir() + "Overlays/shops.pos",
                        "*Shops\r\nBAKER!5240.00N/00231.00W-Bread from 7\r\nBAKER>\r\n");
        TestDirs::write(dirs.appDir() + "/guidepost.obj",
                        "\"POST\",\"Post office open 9-17\",\"5241.50N\",\"00229.00W\"\r\n");
        Options o;
        o.applicationDir = dirs.appDir();
        o.dirGiven = true;
        o.executablePath = QStringLiteral("/opt/gp/guidepost");
        o.hostDir = dirs.hostDir();
        runtime = std::make_unique<Runtime>(o);
        auto *traffic = new TrafficWindow(runtime->station());
        QString error;
        ASSERT_TRUE(runtime->start(prompter, &error)) << error.toStdString();
        runtime->core().hostLocator.setOverride(dirs.hostDir());
        form = std::make_unique<MainWindow>(runtime->core(), prompter);
        setUpWindows(*form, *runtime, traffic);
        form->showMaximized();
        QApplication::setActiveWindow(form.get());
        QCoreApplication::processEvents();
        map = form->findChild<MapView *>();
        ASSERT_TRUE(map);
        map->grabUIView32Image();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        prompter.answers.clear();
        form.reset();
        runtime.reset();
    }

    void trigger(const char *action)
    {
        auto *a = form->findChild<QAction *>(QString::fromLatin1(action));
        ASSERT_TRUE(a) << action;
        a->trigger();
        QCoreApplication::processEvents();
    }
    QWidget *window(const char *name)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        for (QWidget *w : form->findChildren<QWidget *>(QString::fromLatin1(name)))
            if (w->isWindow() && w->isVisible())
                return w;
        ADD_FAILURE() << "no open window " << name;
        return nullptr;
    }
    // Every window the program has, open at once, by its object name.
    QList<QPair<QString, QWidget *>> openEverything()
    {
        trigger("menuObjectMaintain");
        trigger("menuObjectsImportOverlay");
        trigger("menuSetup");
        trigger("menuAbout");
        trigger("menuStationSetup");
        trigger("menuStationTraffic");
        trigger("menuStationLoopback");
        QList<QPair<QString, QWidget *>> all{{"MainWindow", form.get()}};
        for (const char *name : {"ObjectsEditorWindow", "OverlayImportDialog", "SetupDialog",
                                 "AboutBox", "StationSetup", "trafficWindow", "loopbackWindow"})
            all << qMakePair(QString::fromLatin1(name), window(name));
        window("StationSetup")->findChild<QPushButton *>("portAdd")->click();
        QCoreApplication::processEvents();
        all << qMakePair(QStringLiteral("PortEditor"), window("PortEditor"));
        firstRun = std::make_unique<FirstRunDialog>(*runtime, runtime->core(), prompter);
        firstRun->show();
        centreOnScreenForTest(firstRun.get());
        all << qMakePair(QStringLiteral("FirstRun"), static_cast<QWidget *>(firstRun.get()));
        QCoreApplication::processEvents();
        return all;
    }
    static void centreOnScreenForTest(QWidget *w)
    {
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        w->move(room.center() - w->rect().center());
    }

    TestDirs dirs;
    ScriptedPrompter prompter;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<FirstRunDialog> firstRun;
    MapView *map = nullptr;
};

bool interactive(QWidget *w)
{
    if (!w->isVisibleTo(w->window()) || w->focusPolicy() == Qt::NoFocus)
        return false;
    // The scroll bars of a list or text belong to it; the map's own count.
    if (qobject_cast<QScrollBar *>(w) && w->parentWidget()
        && w->parentWidget()->objectName().startsWith(QLatin1String("qt_scrollarea")))
        return false;
    // A combo box's or spin box's line edit is named by its box.
    if (qobject_cast<QLineEdit *>(w)
        && (qobject_cast<QComboBox *>(w->parentWidget())
            || qobject_cast<QAbstractSpinBox *>(w->parentWidget())))
        return false;
    return qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
           || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
           || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QPlainTextEdit *>(w)
           || qobject_cast<QScrollBar *>(w) || w->focusPolicy() & Qt::TabFocus;
}

} // namespace

TEST_F(EveryWindow, FitsTheScreenWhole)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto &[name, w] : openEverything()) {
        ASSERT_TRUE(w) << name.toStdString();
        const QRect frame = w->frameGeometry();
        EXPECT_TRUE(room.contains(frame))
            << name.toStdString() << " at " << frame.x() << "," << frame.y() << " " << frame.width()
            << "x" << frame.height() << " on " << room.width() << "x" << room.height();
        // Not squeezed below what its contents need: nothing is cut.
        const QSize need = w->minimumSizeHint();
        EXPECT_GE(w->width(), need.width()) << name.toStdString();
        EXPECT_GE(w->height(), need.height()) << name.toStdString();
        // Nor over the main window's menu bar, where there is room below it.
        const int below = form->menuBar()->mapToGlobal(QPoint(0, form->menuBar()->height())).y();
        if (w != form.get() && w->parentWidget() && room.bottom() - below >= frame.height()) {
            EXPECT_GE(frame.top(), below) << name.toStdString() << " over the menu bar";
        }
        shot(w, name);
    }
}

TEST_F(EveryWindow, EveryInteractiveWidgetHasANameForAScreenReader)
{
    for (const auto &[name, w] : openEverything()) {
        ASSERT_TRUE(w) << name.toStdString();
        QStringList unnamed;
        for (QWidget *child : w->findChildren<QWidget *>()) {
            if (child->window() != w || !interactive(child))
                continue;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(child);
            if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << QStringLiteral("%1 (%2)").arg(child->objectName(),
                                                         child->metaObject()->className());
        }
        EXPECT_TRUE(unnamed.isEmpty())
            << name.toStdString() << ": " << unnamed.join(", ").toStdString();
        // A mnemonic works only on a label with a buddy; elsewhere the "&"
        // is shown as it stands.
        for (QLabel *label : w->findChildren<QLabel *>()) {
            const QString text = QString(label->text()).remove(QStringLiteral("&&"));
            if (label->isVisibleTo(w) && text.contains(u'&') && !label->buddy()
                && label->textFormat() != Qt::RichText) {
                ADD_FAILURE() << name.toStdString() << ": label \"" << label->text().toStdString()
                              << "\" shows its &";
            }
        }
        if (QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w)) {
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << name.toStdString();
        }
    }
}

TEST_F(EveryWindow, MapOpensOnTheStationAndTheKeyboardPlacesAnObject)
{
    MapPicture *picture = map->picture();
    ASSERT_FALSE(picture->image().isNull());
    // The station (52.68 N, 2.5 W) is in the middle of the view.
    const QPointF station(picture->width() * (180.0 - 2.5) / 360.0,
                          picture->height() * (90.0 - 52.68) / 180.0);
    const QWidget *viewport = picture->parentWidget();
    const QPointF middle = QPointF(viewport->width(), viewport->height()) / 2.0
                           - QPointF(picture->pos());
    if (map->horizontalBar()->maximum() > 0) {
        EXPECT_NEAR(middle.x(), station.x(), 2.0);
    }
    if (map->verticalBar()->maximum() > 0) {
        EXPECT_NEAR(middle.y(), station.y(), 2.0);
    }

    // The arrows move the pointer and the caption follows; Enter places.
    picture->setFocus();
    const QPoint start = picture->keyboardCursor();
    const QString before = form->windowTitle();
    QTest::keyClick(picture, Qt::Key_Right);
    QTest::keyClick(picture, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(picture->keyboardCursor(), start + QPoint(4, 40));
    EXPECT_NE(form->windowTitle(), before);
    const int objects = runtime->core().store.count();
    prompter.answers = {"CAFE", "Coffee from 8"};
    QTest::keyClick(picture, Qt::Key_Return);
    ASSERT_EQ(runtime->core().store.count(), objects + 1);
    const int cafe = runtime->core().store.indexOf("CAFE");
    ASSERT_GE(cafe, 0);
    // Where the cursor was: a few pixels of a world map from the station.
    EXPECT_NEAR(runtime->core().store.at(cafe).decimalLat, 52.68 - 40 * 180.0 / picture->height(),
                0.5);

    // Page Down scrolls the map; the pointer stays where it was.
    const int down = map->verticalBar()->value();
    QTest::keyClick(picture, Qt::Key_PageDown);
    if (map->verticalBar()->maximum() > down) {
        EXPECT_GT(map->verticalBar()->value(), down);
    }
    EXPECT_EQ(picture->keyboardCursor(), start + QPoint(4, 40));
}

TEST_F(EveryWindow, KeyboardImportsAnOverlayAndEditsAText)
{
    trigger("menuObjectsImportOverlay");
    QPointer<QWidget> open = window("OverlayImportDialog");
    ASSERT_TRUE(open);
    auto *files = open->findChild<QListWidget *>("fileList");
    files->setFocus();
    QTest::keyClick(files, Qt::Key_Home); // the first file becomes current and selected
    files->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(files, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(runtime->core().store.contains("BAKER"));
    EXPECT_TRUE(!open || !open->isVisible()); // closed, and deleted once closed

    trigger("menuObjectMaintain");
    QWidget *editor = window("ObjectsEditorWindow");
    ASSERT_TRUE(editor);
    auto *list = editor->findChild<QListWidget *>("objectList");
    list->setFocus();
    // The first Down takes the first line, Enter edits its text.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 0);
    ASSERT_EQ(list->selectedItems().size(), 1);
    const QString name = runtime->core().store.at(0).name;
    prompter.answers = {"Open all day"};
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_FALSE(prompter.questions.isEmpty());
    EXPECT_TRUE(list->item(0)->text().contains("Open all day"));
    // Delete marks it, Undo takes it back and the list keeps the focus, so
    // that the next Space does not press Close.
    QTest::keyClick(list, Qt::Key_Delete);
    auto *undo = editor->findChild<QPushButton *>("undoButton");
    ASSERT_TRUE(undo->isEnabled());
    undo->click();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(editor->focusWidget(), list);
    EXPECT_TRUE(editor->isVisible());
    editor->close();
    EXPECT_EQ(runtime->core().store.at(runtime->core().store.indexOf(name)).text, "Open all day");
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    shotName = qEnvironmentVariable("GP_SHOT_PREFIX", QStringLiteral("window"));
    installTranslations(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
