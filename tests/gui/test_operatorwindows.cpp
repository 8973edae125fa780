// The operator's windows on the real widgets: the Objects editor, Setup,
// overlay export and Open Overlay, and the About box.

#include "base/version.h"
#include "core/guidepostcore.h"
#include "gui/aboutbox.h"
#include "gui/mainwindow.h"
#include "gui/mapview.h"
#include "gui/objectseditorwindow.h"
#include "gui/overlayimportdialog.h"
#include "gui/setupdialog.h"
#include "support/qtprinters.h"
#include "support/recordinghost.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// Drives the Objects editor, Setup, the overlay windows and the About box through their real
// widgets, with RecordingHost keeping what is sent and ScriptedPrompter giving the answers and
// collecting the messages. A test calls start() first, which brings up the core and then the main
// window; after that it opens a window through a menu action, fetches it by object name and works
// it with clicks, keys or focus events. Results are read from the widgets, the object store, the
// files on disk and the host's records. The main window refers to the core, so it is built after
// the core and destroyed before it.
class Windows : public ::testing::Test
{
protected:
    // A null objectFile, the default, writes no object file, while an empty but non-null one would
    // write an empty file. The file has to be in place before startUp() for its objects to be in
    // the store when the test begins. Without withHost the host folder is not set and the Overlays
    // folder is not made.
    void start(const QByteArray &objectFile = QByteArray(), bool withHost = true)
    {
        if (!objectFile.isNull())
            TestDirs::write(objPath(), objectFile);
        core = std::make_unique<GuidepostCore>(dirs.appDir(), QStringLiteral("/x/guidepost"));
        if (withHost) {
            QDir().mkpath(overlays());
            core->hostLocator.setOverride(dirs.hostDir());
        }
        QString error;
        ASSERT_TRUE(core->startUp(host, prompter, &error)) << error.toStdString();
        // What start-up itself said and sent is dropped here, so that exact counts, such as the
        // two plots after Setup's OK, cover just what the test caused.
        prompter.messages.clear();
        host.clear();
        form = std::make_unique<MainWindow>(*core, prompter);
        MapView *map = setUpMapView(*form);
        // The editor gets a callback that takes the map again; the editor session test sees it as
        // one more in host.map.copies when the editor closes.
        setUpObjectsEditor(*form, [map] { map->grabUIView32Image(); });
        setUpOverlayMenus(*form);
        setUpSetupDialog(*form);
        setUpAboutBox(*form);
        form->show();
    }
    void TearDown() override
    {
        // The form holds a reference to the core, so it has to go first.
        form.reset();
        core.reset();
    }

    // appDir() is joined with a slash here and hostDir() without one in overlays(), so hostDir()
    // has to end in a slash.
    QString objPath() const { return dirs.appDir() + "/guidepost.obj"; }
    QString iniPath() const { return dirs.appDir() + "/guidepost.ini"; }
    QString overlays() const { return dirs.hostDir() + "Overlays/"; }
    // A failed ASSERT leaves only this helper, not the calling test: a wrong action name is
    // reported here and the test then runs on without the window it wanted.
    void trigger(const char *name)
    {
        auto *a = form->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        a->trigger();
    }
    // Returns null when there is no such window, which tests use to prove that one is gone. A
    // window closed with deleteLater() stays a child of the form until its deferred delete is
    // handled, so those events are delivered first; otherwise a closed window could still be
    // found.
    template<class W> W *window(const char *name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form->findChild<W *>(QString::fromLatin1(name));
    }
    // ASSERT cannot be used in a function that returns a value, so a missing widget is recorded as
    // a failure and null is handed back.
    template<class W> W *child(QWidget *w, const char *name)
    {
        W *c = w->findChild<W *>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    // The names come in the store's own order, unsorted here, so comparisons also check that
    // order.
    QStringList storeNames() const
    {
        QStringList n;
        for (int i = 0; i < core->store.count(); ++i)
            n << core->store.at(i).name;
        return n;
    }
    static QStringList rows(QListWidget *list)
    {
        QStringList r;
        for (int i = 0; i < list->count(); ++i)
            r << list->item(i)->text();
        return r;
    }
    // The row's rectangle is in viewport coordinates, so the click goes to the viewport and not to
    // the list. The rectangle is right only once the list has laid out its items, hence the event
    // pass before it is asked for.
    static void clickRow(QListWidget *list, int row, bool twice = false)
    {
        QCoreApplication::processEvents(); // the list lays its items out late
        const QRect rect = list->visualItemRect(list->item(row));
        // A double click comes after the click that selects the line.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Sends the event straight to the field, so the check made on leaving runs without the real
    // focus moving and without the window having to be active.
    static void leave(QWidget *field)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
    }
    // The counterpart of leave(): it brings up the field's hint without giving the field the
    // focus.
    static void enter(QWidget *field)
    {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(field, &in);
    }

    TestDirs dirs;
    RecordingHost host;
    ScriptedPrompter prompter;
    std::unique_ptr<GuidepostCore> core;
    std::unique_ptr<MainWindow> form;
};

// The names are deliberately out of alphabetical order, ZOO, BANK, SHOP, so that a test can tell
// sorted output from file order. Each line holds name, text, latitude and longitude and ends in CR
// LF.
const QByteArray threeObjects("\"ZOO\",\"Animals\",\"5241.00N\",\"00230.00W\"\r\n"
                              "\"BANK\",\"Cash\",\"5241.30N\",\"00229.50W\"\r\n"
                              "\"SHOP\",\"The Local Shop\",\"5240.99N\",\"00230.12W\"\r\n");

TEST_F(Windows, MenusAndToolButtonOpenTheWindows)
{
    start();
    QMenu *objects = form->findChild<QMenu *>("menuObjects");
    ASSERT_TRUE(objects);
    QStringList captions;
    // Separators have no caption, so they are written as "-"; the comparison then covers their
    // place in the menu too.
    for (QAction *a : objects->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, QStringList({"&Maintain", "-", "&Export", "&Import"}));
    EXPECT_EQ(objects->actions()[1]->objectName(), "menuSeperator1");
    EXPECT_EQ(form->findChild<QAction *>("menuObjectsExportOverlay")->text(), "&UI-View Overlay");
    EXPECT_EQ(form->findChild<QAction *>("menuObjectsImportOverlay")->text(), "&UI-View Overlay");
    EXPECT_TRUE(form->findChild<QMenu *>("menuObjectsExport"));
    EXPECT_TRUE(form->findChild<QMenu *>("menuObjectsImport"));

    QStringList top;
    for (QAction *a : form->menuBar()->actions())
        top << a->text();
    EXPECT_EQ(top, QStringList({"&File", "&Objects", "&Setup", "&About"}));

    auto *button = form->findChild<QToolButton *>("editObjectsButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), "Edit Objects");
    button->click();
    ObjectsEditorWindow *editor = window<ObjectsEditorWindow>("ObjectsEditorWindow");
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    // Asking again brings the same window forward.
    trigger("menuObjectMaintain");
    // The editor has now been asked for twice, by the tool button and by the menu, and there must
    // still be just one.
    EXPECT_EQ(form->findChildren<ObjectsEditorWindow *>().size(), 1);

    trigger("menuSetup");
    trigger("menuAbout");
    trigger("menuObjectsImportOverlay");
    for (const char *name : {"SetupDialog", "AboutBox", "OverlayImportDialog"}) {
        auto *w = window<QWidget>(name);
        ASSERT_TRUE(w) << name;
        EXPECT_TRUE(w->isVisible()) << name;
        EXPECT_TRUE(form->isOwnWindow(w)) << name;
    }
}

// One session from opening to saving: SHOP is deleted, restored and edited, then ZOO is deleted
// for good. The steps build on each other, as each click starts from the selection and the marks
// the one before left behind.
TEST_F(Windows, EditorSessionDeleteUndoEditAndClose)
{
    start(threeObjects);
    trigger("menuObjectMaintain");
    ObjectsEditorWindow *editor = window<ObjectsEditorWindow>("ObjectsEditorWindow");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), "Objects");
    auto *list = child<QListWidget>(editor, "objectList");
    auto *del = child<QPushButton>(editor, "deleteButton");
    auto *undo = child<QPushButton>(editor, "undoButton");
    auto *close = child<QPushButton>(editor, "closeButton");
    auto *text = child<QPushButton>(editor, "editTextButton");
    auto *name = child<QPushButton>(editor, "editNameButton");
    EXPECT_EQ(QStringList({del->text(), undo->text(), close->text(), text->text(), name->text()}),
              QStringList({"&Delete", "&Undo", "&Close", "Edit &Text", "Edit &Name"}));
    const QFontMetrics fm(list->font());
    // A narrow and a wide letter of equal width show a fixed-pitch font. The rows depend on it,
    // because the text column is lined up with spaces: "BANK" plus seven and "ZOO" plus eight both
    // make 11 characters.
    EXPECT_EQ(fm.horizontalAdvance(QLatin1Char('i')), fm.horizontalAdvance(QLatin1Char('M')));

    // The file has ZOO first, the list has BANK first: the rows are sorted by name.
    EXPECT_EQ(rows(list),
              QStringList({"BANK       Cash", "SHOP       The Local Shop", "ZOO        Animals"}));
    EXPECT_EQ(list->currentRow(), -1);
    // The order is Delete, Undo, Close, Edit Text, Edit Name. With no line selected only Close is
    // enabled.
    auto enabled = [&] {
        return QList<bool>{del->isEnabled(), undo->isEnabled(), close->isEnabled(),
                           text->isEnabled(), name->isEnabled()};
    };
    EXPECT_EQ(enabled(), QList<bool>({false, false, true, false, false}));

    clickRow(list, 1);
    EXPECT_EQ(enabled(), QList<bool>({true, false, true, true, true}));
    del->click();
    // A deleted line stays in the list with "*" in front and stays selected, so that Undo can
    // still act on it. While it is marked, Undo is the one action open to it, and Delete and both
    // edits are off.
    EXPECT_EQ(list->item(1)->text(), "*SHOP       The Local Shop");
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(enabled(), QList<bool>({false, true, true, false, false}));
    undo->click();
    EXPECT_EQ(list->item(1)->text(), "SHOP       The Local Shop");
    EXPECT_EQ(enabled(), QList<bool>({true, false, true, true, true}));

    // The answers are used in order, the first by the name prompt and the second by the text
    // prompt. The name is put in upper case; the text loses its outer spaces but keeps its case
    // and its quotes.
    prompter.answers = {"cafe", "  Coffee, \"fresh\"  "};
    name->click();
    text->click();
    EXPECT_EQ(list->item(1)->text(), "CAFE       Coffee, \"fresh\"");
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(prompter.messages.isEmpty());

    clickRow(list, 2);
    del->click();
    // Nothing reaches the store before the window closes.
    EXPECT_EQ(storeNames(), QStringList({"BANK", "SHOP", "ZOO"}));

    // Events still waiting are run before the count is taken, so that a copy of the map they might
    // cause is not mistaken for the one made by closing.
    QCoreApplication::processEvents();
    const int mapCopies = host.map.copies;
    close->click();
    EXPECT_EQ(host.map.copies, mapCopies + 1); // the map is taken afresh
    EXPECT_EQ(storeNames(), QStringList({"BANK", "CAFE"}));
    // Quotes inside a field are doubled in the file. CAFE keeps the position that SHOP had, since
    // only its name and text were edited.
    EXPECT_EQ(TestDirs::read(objPath()),
              "\"BANK\",\"Cash\",\"5241.30N\",\"00229.50W\"\r\n"
              "\"CAFE\",\"Coffee, \"\"fresh\"\"\",\"5240.99N\",\"00230.12W\"\r\n");
    EXPECT_FALSE(window<ObjectsEditorWindow>("ObjectsEditorWindow"));
}

// Each answer breaks one rule: "SHOPPING1" has 9 characters where 8 are allowed, "MY SHOP" is
// short enough but holds a space, and "zoo" matches ZOO because case does not count. A refused
// name leaves the line unchanged.
TEST_F(Windows, EditNameMessagesLeaveTheLineAsItWas)
{
    start(threeObjects);
    trigger("menuObjectMaintain");
    ObjectsEditorWindow *editor = window<ObjectsEditorWindow>("ObjectsEditorWindow");
    auto *list = child<QListWidget>(editor, "objectList");
    clickRow(list, 0);
    prompter.answers = {"SHOPPING1", "MY SHOP", "zoo"};
    for (int i = 0; i < 3; ++i)
        child<QPushButton>(editor, "editNameButton")->click();
    EXPECT_EQ(prompter.messages, QStringList({"Name length is too long, 8 characters maximum",
                                              "No Spaces Allowed in command name",
                                              "Name already used, edit aborted"}));
    EXPECT_EQ(list->item(0)->text(), "BANK       Cash");
}

// The editor holds an unsaved deletion while the store gains an object the editor was not opened
// with. Saving must bring both together: writing back just the editor's lines would lose NEW, and
// skipping the save would keep BANK.
TEST_F(Windows, ClosingTheMainWindowSavesAnOpenEditorFirst)
{
    start(threeObjects);
    trigger("menuObjectMaintain");
    ObjectsEditorWindow *editor = window<ObjectsEditorWindow>("ObjectsEditorWindow");
    auto *list = child<QListWidget>(editor, "objectList");
    clickRow(list, 0);
    child<QPushButton>(editor, "deleteButton")->click();
    // A click on the map adds an object while the editor is open.
    core->store.add({"NEW", "placed", "5242.00N", "00230.00W", 52.7, -2.5});

    form->close();
    // NEW comes after ZOO, so saving does not sort the store again.
    EXPECT_EQ(storeNames(), QStringList({"SHOP", "ZOO", "NEW"}));
    const QByteArray file = TestDirs::read(objPath());
    EXPECT_FALSE(file.contains("BANK"));
    EXPECT_TRUE(file.endsWith("\"NEW\",\"placed\",\"5242.00N\",\"00230.00W\"\r\n"));
    // The withdrawal of the service object still went out after the save.
    EXPECT_FALSE(host.kills.isEmpty());
}

// Follows OK from the fields to the settings, the file and what is transmitted. The file starts
// with five lines and has eight afterwards, as OK also writes the entries that were not there
// before.
TEST_F(Windows, SetupOkOnTheDefaultFile)
{
    start();
    ASSERT_EQ(TestDirs::read(iniPath()).count("\r\n"), 5);
    trigger("menuSetup");
    SetupDialog *setup = window<SetupDialog>("SetupDialog");
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->windowTitle(), "UI-Guidepost Setup");
    QStringList fields;
    for (const char *n : {"callsignEdit", "latitudeEdit", "longitudeEdit", "serviceCallsignEdit",
                          "serviceTextEdit", "pathEdit"})
        fields << child<QLineEdit>(setup, n)->text();
    EXPECT_EQ(fields, QStringList({"NOCALL", "0000.00N", "00000.00W", "GUIDEPOST",
                                   "Msg ?INFO to $CALLSIGN for commands", "WIDE1-1"}));
    EXPECT_TRUE(child<QCheckBox>(setup, "broadcastCheck")->isChecked());
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QLabel>(setup, "hintLabel")->text(), "UI-Guidepost Set-up");
    EXPECT_EQ(child<QLineEdit>(setup, "latitudeEdit")->toolTip(), "Example 5241.00N");
    EXPECT_EQ(child<QPushButton>(setup, "stationSettingsButton")->toolTip(),
              "Fill in the fields with the callsign and position from the station's setup");

    auto *text1 = child<QLineEdit>(setup, "callsignEdit");
    // Without its spaces the callsign has exactly 9 characters, the most allowed. That no message
    // appears shows that the spaces are removed before the length is checked.
    text1->setText(" n0call-10 ");
    leave(text1);
    EXPECT_EQ(text1->text(), "N0CALL-10");
    child<QLineEdit>(setup, "serviceTextEdit")->setText("Ask $CALLSIGN");
    // This field gets no focus event in the test, so the upper case seen in the file comes from OK
    // itself.
    child<QLineEdit>(setup, "pathEdit")->setText("wide2-2");
    child<QPushButton>(setup, "okButton")->click();

    EXPECT_EQ(TestDirs::read(iniPath()), "AS_MILES=TRUE\r\n"
                                         "CALLSIGN=N0CALL-10\r\n"
                                         "INFO_OBJECT_CALL=GUIDEPOST\r\n"
                                         "BROADCAST_ENABLED=TRUE\r\n"
                                         "INFO_OBJECT_TEXT=Ask $CALLSIGN\r\n"
                                         "GUIDEPOST_LAT=0000.00N\r\n"
                                         "GUIDEPOST_LON=00000.00W\r\n"
                                         "DEFAULT_PATH=WIDE2-2\r\n");
    // OK transmits twice. The first plot has the new callsign but still the old text, the second
    // has the new text as well, so the callsign is in force before the text is replaced.
    ASSERT_EQ(host.plots.size(), 2);
    EXPECT_EQ(host.plots[0].record.objectName, "GUIDEPOST");
    EXPECT_EQ(host.plots[0].record.comment, "Msg ?INFO to N0CALL-10 for commands");
    EXPECT_EQ(host.plots[1].record.comment, "Ask N0CALL-10");
    EXPECT_EQ(core->settings.CALLSIGN, "N0CALL-10");
    EXPECT_EQ(core->settings.DEFAULT_PATH, "WIDE2-2");
    // The placeholder stays in the stored text and is replaced only in what is sent, so a later
    // change of callsign still reaches the text.
    EXPECT_EQ(core->settings.INFO_OBJECT_TEXT, "Ask $CALLSIGN");
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join("|").toStdString();
    EXPECT_FALSE(setup->isVisible());
}

// The comparison with TRUE is case-sensitive, so "True" shows an unchecked box, and OK then writes
// that box back as FALSE although nobody touched it.
TEST_F(Windows, SetupOkWithoutChangesStillTransmitsTwiceAndWritesFalse)
{
    start();
    core->settings.BROADCAST_ENABLED = "True"; // anything but TRUE shows unchecked
    trigger("menuSetup");
    SetupDialog *setup = window<SetupDialog>("SetupDialog");
    EXPECT_FALSE(child<QCheckBox>(setup, "broadcastCheck")->isChecked());
    child<QPushButton>(setup, "okButton")->click();
    EXPECT_EQ(host.plots.size(), 2);
    EXPECT_TRUE(TestDirs::read(iniPath()).contains("BROADCAST_ENABLED=FALSE\r\n"));
    EXPECT_EQ(core->settings.BROADCAST_ENABLED, "FALSE");
}

// Hints follow the field entered, checks run on the field left. The messages are cleared between
// the parts so that each comparison sees one field's messages alone.
TEST_F(Windows, SetupFieldChecksAndHints)
{
    start();
    trigger("menuSetup");
    SetupDialog *setup = window<SetupDialog>("SetupDialog");
    auto *text1 = child<QLineEdit>(setup, "callsignEdit");
    auto *text4 = child<QLineEdit>(setup, "serviceCallsignEdit");
    auto *text5 = child<QLineEdit>(setup, "serviceTextEdit");
    auto *hint = child<QLabel>(setup, "hintLabel");

    enter(text4);
    EXPECT_EQ(hint->text(), "The callsign of the Guidepost object ");
    enter(text5); // no hint of its own: the last one stays
    EXPECT_EQ(hint->text(), "The callsign of the Guidepost object ");
    enter(text1);
    EXPECT_EQ(hint->text(),
              "Be sure to use the same callsign as the one set in the station's setup");
    enter(child<QLineEdit>(setup, "longitudeEdit"));
    EXPECT_EQ(hint->text(), "Longitude Format Like 00230.00W");

    // Eleven letters are cut to the first nine and put in upper case.
    text4->setText("abcdefghijk");
    leave(text4);
    EXPECT_EQ(text4->text(), "ABCDEFGHI");
    EXPECT_EQ(prompter.messages, QStringList{"Callsign is a maximum length of 9"});

    prompter.messages.clear();
    // Forty characters are cut to 36. The text also lacks $CALLSIGN, so one exit from the field
    // gives two messages, the cut first.
    text5->setText(QString(40, QLatin1Char('t')));
    leave(text5);
    EXPECT_EQ(text5->text(), QString(36, QLatin1Char('t')));
    EXPECT_EQ(prompter.messages,
              QStringList({"Text truncated as maximum length is 36 characters",
                           "$CALLSIGN not found in text no callsign substitution will be done"}));

    // Text2, Text3 and Text6 are stored as typed.
    prompter.messages.clear();
    for (const char *n : {"latitudeEdit", "longitudeEdit", "pathEdit"}) {
        auto *e = child<QLineEdit>(setup, n);
        e->setText(" odd ");
        leave(e);
        EXPECT_EQ(e->text(), " odd ");
    }
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// Cancel must leave the file, the settings and the air untouched. The callsign is set without
// leaving the field, so its check plays no part here.
TEST_F(Windows, SetupCancelChangesNothing)
{
    start();
    const QByteArray before = TestDirs::read(iniPath());
    trigger("menuSetup");
    SetupDialog *setup = window<SetupDialog>("SetupDialog");
    child<QLineEdit>(setup, "callsignEdit")->setText("G4XYZ");
    child<QPushButton>(setup, "cancelButton")->click();
    EXPECT_FALSE(setup->isVisible());
    EXPECT_EQ(TestDirs::read(iniPath()), before);
    EXPECT_EQ(core->settings.CALLSIGN, "NOCALL");
    EXPECT_TRUE(host.plots.isEmpty());
    // Opening again shows the settings, not the dropped edit.
    trigger("menuSetup");
    EXPECT_EQ(child<QLineEdit>(setup, "callsignEdit")->text(), "NOCALL");
}

// The typed callsign is too long on purpose: if hiding the dialog ran the check made on leaving a
// field, the length message would turn up in prompter.messages.
TEST_F(Windows, SetupEscapeDropsTheEditsWithoutCheckingThem)
{
    start();
    trigger("menuSetup");
    SetupDialog *setup = window<SetupDialog>("SetupDialog");
    // setFocus() gives the field the real focus only in an active window. Without it, closing
    // would take no focus away and the test would prove nothing.
    QApplication::setActiveWindow(setup);
    auto *callsign = child<QLineEdit>(setup, "callsignEdit");
    callsign->setFocus();
    callsign->setText("abcdefghijk");
    QTest::keyClick(callsign, Qt::Key_Escape);
    EXPECT_FALSE(setup->isVisible());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join("|").toStdString();
    EXPECT_EQ(core->settings.CALLSIGN, "NOCALL");
}

// If saving fails, OK must change nothing else: the dialog stays open with what was typed, the
// settings keep NOCALL and nothing is transmitted.
TEST_F(Windows, SetupThatCannotWriteTheFileSaysSoAndKeepsTheEntries)
{
    start();
    trigger("menuSetup");
    SetupDialog *setup = window<SetupDialog>("SetupDialog");
    child<QLineEdit>(setup, "callsignEdit")->setText("G4XYZ");
    QFile::remove(iniPath());
    // A folder of the same name makes the write fail for any user, whereas withdrawn file
    // permissions would not stop root.
    QDir().mkdir(iniPath()); // a folder where the file should be
    child<QPushButton>(setup, "okButton")->click();

    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].startsWith("The settings could not be saved"));
    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(child<QLineEdit>(setup, "callsignEdit")->text(), "G4XYZ");
    EXPECT_EQ(core->settings.CALLSIGN, "NOCALL");
    EXPECT_TRUE(host.plots.isEmpty());
}

// Only the [STATION] section counts. Its LATITUDE is missing, so the field is emptied, and the one
// under [OTHER] is not taken in its place.
TEST_F(Windows, UiView32SetupFillsTheStationFields)
{
    start();
    TestDirs::write(dirs.hostDir() + "uiview32.ini",
                    "[STATION]\r\nCALLSIGN=g4abc \r\nLONGITUDE=00230.00W\r\n[OTHER]\r\n"
                    "LATITUDE=1111.11N\r\n");
    trigger("menuSetup");
    SetupDialog *setup = window<SetupDialog>("SetupDialog");
    child<QLineEdit>(setup, "serviceCallsignEdit")->setText("INFO");
    child<QPushButton>(setup, "stationSettingsButton")->click();
    // The callsign arrives as the file has it, in lower case and with its trailing space, because
    // upper case and trimming belong to leaving the field.
    EXPECT_EQ(child<QLineEdit>(setup, "callsignEdit")->text(), "g4abc ");
    EXPECT_EQ(child<QLineEdit>(setup, "latitudeEdit")->text(), "");
    EXPECT_EQ(child<QLineEdit>(setup, "longitudeEdit")->text(), "00230.00W");
    EXPECT_EQ(child<QLineEdit>(setup, "serviceCallsignEdit")->text(), "INFO");
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(TestDirs::read(iniPath()).count("\r\n"), 5); // nothing written before OK
}

TEST_F(Windows, UiView32SetupWithoutHostFolder)
{
    // The null array writes no object file, and false leaves the host folder unset, so there is no
    // station setup to be found.
    start(QByteArray(), false);
    trigger("menuSetup");
    SetupDialog *setup = window<SetupDialog>("SetupDialog");
    child<QPushButton>(setup, "stationSettingsButton")->click();
    EXPECT_EQ(prompter.messages, QStringList{"Unable to locate the station's settings"});
    EXPECT_EQ(child<QLineEdit>(setup, "callsignEdit")->text(), "NOCALL");
}

// A round trip: the exported file is read back in, and since its names are already in the store,
// none is added twice.
TEST_F(Windows, ExportThenReimportAddsNothing)
{
    start(threeObjects);
    prompter.answers = {"expGuidepost.pos"};
    trigger("menuObjectsExportOverlay");
    const QString path = overlays() + "expGuidepost.pos";
    ASSERT_EQ(prompter.messages, QStringList{"Overlay File Has Been Created At\n" + path});
    EXPECT_TRUE(TestDirs::read(path).startsWith("*UI-Guidepost Generated Overlay File\r\n"
                                                "BANK!5241.30N/00229.50W-UI-Guidepost Created\r\n"
                                                "BANK>\r\n"));
    // Three more entries for the file list: an ordinary overlay that must appear, and a folder and
    // a hidden file that must not, although both end in .pos.
    TestDirs::write(overlays() + "another.pos", "*Another\r\n");
    QDir().mkdir(overlays() + "folder.pos");
    TestDirs::write(overlays() + ".hidden.pos", "*hidden\r\n");

    prompter.messages.clear();
    trigger("menuObjectsImportOverlay");
    OverlayImportDialog *open = window<OverlayImportDialog>("OverlayImportDialog");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->windowTitle(), "Open Overlay");
    auto *list = child<QListWidget>(open, "fileList");
    auto *label = child<QLabel>(open, "firstLineLabel");
    EXPECT_EQ(rows(list), QStringList({"another.pos", "expGuidepost.pos"}));
    QCoreApplication::processEvents();
    // Giving the list the focus must not choose a file, so the first-line label stays empty until
    // a row is clicked.
    list->setFocus();
    EXPECT_EQ(label->text(), "");

    clickRow(list, 1);
    EXPECT_EQ(label->text(), "*UI-Guidepost Generated Overlay File");
    // The double click imports the file and closes the window; the count is 0 because BANK, SHOP
    // and ZOO are already there.
    clickRow(list, 1, true);
    EXPECT_EQ(prompter.messages, QStringList{"0 New Objects Imported"});
    EXPECT_EQ(storeNames(), QStringList({"BANK", "SHOP", "ZOO"}));
    EXPECT_FALSE(window<OverlayImportDialog>("OverlayImportDialog"));
}

// Checks the larger import as a whole: the warning and the count share one message, and the three
// old objects and eleven new ones make 14.
TEST_F(Windows, ImportOfElevenObjectsWarnsSavesAndRedraws)
{
    start(threeObjects);
    QByteArray overlay("*eleven\r\n");
    for (int i = 1; i <= 11; ++i) {
        const QByteArray n = "P" + QByteArray::number(i);
        // An object takes two lines, for the first one "P1!5241.00N/00230.00W-Place 1" and then
        // "P1>".
        overlay += n + "!5241.00N/00230.00W-Place " + QByteArray::number(i) + "\r\n" + n + ">\r\n";
    }
    TestDirs::write(overlays() + "eleven.pos", overlay);
    QSignalSpy changed(&core->store, &ObjectStore::changed);

    trigger("menuObjectsImportOverlay");
    OverlayImportDialog *open = window<OverlayImportDialog>("OverlayImportDialog");
    clickRow(child<QListWidget>(open, "fileList"), 0, true);

    EXPECT_EQ(prompter.messages,
              QStringList{"Importing alot of beacons can result in a large amount of messages "
                          "returned from ?INFO\n11 New Objects Imported"});
    EXPECT_EQ(core->store.count(), 14);
    // The store reports one change for the whole import, not one for each object.
    EXPECT_EQ(changed.size(), 1);
    const QByteArray file = TestDirs::read(objPath());
    EXPECT_TRUE(file.startsWith("\"BANK\""));
    // Imported objects follow the old ones in the order of the overlay, so P11 is last; sorted by
    // name it would come before P2.
    EXPECT_TRUE(file.endsWith("\"P11\",\"Place 11\",\"5241.00N\",\"00230.00W\"\r\n"));
}

TEST_F(Windows, BrokenOverlayLineIsNamedInTheMessage)
{
    start();
    // The copy gets another name, so the message shows that it names the file the operator picked.
    QFile::copy(QStringLiteral(GP_TEST_DATA "/overlay/broken.pos"), overlays() + "river.pos");
    trigger("menuObjectsImportOverlay");
    OverlayImportDialog *open = window<OverlayImportDialog>("OverlayImportDialog");
    clickRow(child<QListWidget>(open, "fileList"), 0, true);
    EXPECT_EQ(prompter.messages,
              QStringList{"The import of river.pos stopped at line 7: the line holds no \"!\".\n"
                          "2 New Objects Imported"});
    EXPECT_EQ(storeNames(), QStringList({"MILL", "WEIR"}));
    // What came in before the broken line is saved.
    EXPECT_TRUE(TestDirs::read(objPath()).contains("\"WEIR\",\"Weir and fish pass\""));
    EXPECT_FALSE(window<OverlayImportDialog>("OverlayImportDialog"));
}

TEST_F(Windows, AboutBoxShowsNameAndVersion)
{
    start();
    trigger("menuAbout");
    auto *box = window<AboutBox>("AboutBox");
    ASSERT_TRUE(box);
    EXPECT_EQ(child<QLabel>(box, "companyProductLabel")->text(), "UI-View32");
    EXPECT_EQ(child<QLabel>(box, "productNameLabel")->text(), "UI-Guidepost");
    EXPECT_EQ(child<QLabel>(box, "platformLabel")->text(), "Platform: Linux, with its own station");
    EXPECT_EQ(child<QLabel>(box, "versionLabel")->text(), "Version 2.4.1");
    EXPECT_EQ(versionText(), "UI-Guidepost V2.4.1");
    EXPECT_DOUBLE_EQ(child<QLabel>(box, "productNameLabel")->font().pointSizeF(), 32.25);
    EXPECT_TRUE(child<QLabel>(box, "versionLabel")->font().bold());
    EXPECT_FALSE(child<QLabel>(box, "iconLabel")->pixmap().isNull());
    // Without the title hint the box asks for no title bar, so keys and clicks inside it have to
    // be able to close it.
    EXPECT_FALSE(box->windowFlags() & Qt::WindowTitleHint);
}

// A text of 0 stands for a key that types nothing.
struct KeyCase
{
    Qt::Key key;
    char text;
    bool closes;
};

// Adds the key parameter to the Windows fixture, so each case gets its own core, main window and
// About box.
class AboutKeys : public Windows, public ::testing::WithParamInterface<KeyCase>
{
};

// What decides is whether the key press carries text: Escape comes with '\x1b' and closes the box,
// while arrows, F1 and Shift carry none and leave it open.
TEST_P(AboutKeys, TypingKeysCloseTheBoxOthersDoNot)
{
    start();
    trigger("menuAbout");
    auto *box = window<AboutBox>("AboutBox");
    ASSERT_TRUE(box);
    const KeyCase c = GetParam();
    // The OK button has the focus: the box still sees the key first.
    QWidget *target = child<QPushButton>(box, "okButton");
    // A key without text needs an empty string here; a string holding the character 0 would have
    // length 1 and count as text.
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier,
                    c.text ? QString(QLatin1Char(c.text)) : QString());
    QApplication::sendEvent(target, &press);
    EXPECT_EQ(!box->isVisible(), c.closes);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, AboutKeys,
    ::testing::Values(KeyCase{Qt::Key_A, 'a', true}, KeyCase{Qt::Key_7, '7', true},
                      KeyCase{Qt::Key_Space, ' ', true}, KeyCase{Qt::Key_Return, '\r', true},
                      KeyCase{Qt::Key_Escape, '\x1b', true}, KeyCase{Qt::Key_Right, 0, false},
                      KeyCase{Qt::Key_Up, 0, false}, KeyCase{Qt::Key_F1, 0, false},
                      KeyCase{Qt::Key_Shift, 0, false}));

TEST_F(Windows, AboutBoxClosesOnAClickOnTheFrame)
{
    start();
    trigger("menuAbout");
    auto *box = window<AboutBox>("AboutBox");
    auto *frame = child<QWidget>(box, "frame");
    // The point lies 4 pixels in from the left and 4 up from the bottom, near the frame's corner,
    // so the click is aimed at the frame and not at the labels on it.
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(4, frame->height() - 4));
    EXPECT_FALSE(box->isVisible());
}

} // namespace
