/*
 * Checks that objects in a store are written to an overlay file and read back as expected, byte
 * for byte and message for message. The fixture points a host locator at a test folder and starts
 * with an empty store, which the tests fill directly or by importing bytes from a file. An export
 * takes its file name from a scripted prompter and reports through the same prompter, so questions
 * and messages can both be compared. An import reports through its result: how many objects came
 * in, the line where it stopped and the text for the operator.
 */
#include "config/discovery.h"
#include "map/positions.h"
#include "objects/objectstore.h"
#include "overlay/overlay.h"
#include "support/qtprinters.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

using namespace guidepost;
using guidepost::test::ScriptedPrompter;
using guidepost::test::TestDirs;

namespace {

// The export of a store that holds just SHOP at the default position of add(). The object's own
// text, "text", does not appear: the file carries a fixed comment in its place.
const QByteArray shopOverlay("*UI-Guidepost Generated Overlay File\r\n"
                             "SHOP!5241.00N/00230.00W-UI-Guidepost Created\r\n"
                             "SHOP>\r\n");

// The members are built before the constructor body runs, so the folders of dirs are there when
// Overlays is made inside them and the locator is set to them.
class Overlay : public ::testing::Test
{
protected:
    Overlay()
    {
        QDir().mkpath(dirs.hostDir() + "Overlays");
        locator.setOverride(dirs.hostDir());
    }
    // Puts an object straight into the store, past the import's parsing. The decimal position is
    // derived from the same two strings; the flag tells latitude (true) from longitude (false).
    void add(const QString &name, const QString &lat = "5241.00N", const QString &lon = "00230.00W",
             const QString &text = "text")
    {
        store->add({name, text, lat, lon, convertAPRStoDecimal(lat, true),
                    convertAPRStoDecimal(lon, false)});
    }
    QStringList names() const
    {
        QStringList n;
        for (int i = 0; i < store->count(); ++i)
            n << store->at(i).name;
        return n;
    }
    QString overlays() const { return dirs.hostDir() + "Overlays/"; }
    // Writes to the same in.pos on each call, replacing the bytes of the call before. The messages
    // expected in ImportStops name this file.
    ImportResult importBytes(const QByteArray &bytes)
    {
        const QString path = overlays() + "in.pos";
        TestDirs::write(path, bytes);
        return importOverlayFile(*store, path);
    }

    TestDirs dirs;
    HostLocator locator;
    std::unique_ptr<ObjectStore> store = std::make_unique<ObjectStore>();
};

TEST_F(Overlay, FolderIsTheHostsOverlaysOrTheHomeFolder)
{
    EXPECT_EQ(getOverlayPath(locator), dirs.hostDir() + "Overlays/");
    HostLocator none; // nothing recorded in the empty per-user store
    EXPECT_EQ(getOverlayPath(none), QDir::homePath() + "/");
}

TEST_F(Overlay, FileHoldsTheThreeKindsOfLine)
{
    add("SHOP");
    EXPECT_EQ(overlayFileBytes(*store), shopOverlay);

    store->clear();
    EXPECT_EQ(overlayFileBytes(*store), "*UI-Guidepost Generated Overlay File\r\n");

    // The spaces around name, latitude and longitude must be gone in the file: " BANK " becomes
    // "BANK!" and " 5241.30N " becomes "5241.30N/".
    add(" BANK ", " 5241.30N ", "00229.50W ");
    add("NOPOS", "", "00229.50W"); // no latitude: left out
    // Unlike a missing latitude, a missing longitude keeps the object: the field after the slash
    // is just empty, giving "5241.30N/-".
    add("NOLON", "5241.30N", "");
    add(QString::fromLatin1("CAF\xc9"));
    EXPECT_EQ(
        overlayFileBytes(*store),
        QByteArray("*UI-Guidepost Generated Overlay File\r\n"
                   "BANK!5241.30N/00229.50W-UI-Guidepost Created\r\nBANK>\r\n"
                   "NOLON!5241.30N/-UI-Guidepost Created\r\nNOLON>\r\n"
                   // a new file: UTF-8
                   "CAF\xc3\x89!5241.00N/00230.00W-UI-Guidepost Created\r\nCAF\xc3\x89>\r\n"));
}

TEST_F(Overlay, ExportWritesTheFileAndSaysWhere)
{
    add("SHOP");
    // The answer has spaces around it; the path expected below shows that they are trimmed before
    // the file is made.
    ScriptedPrompter prompter({QStringLiteral("  expGuidepost.pos  ")});
    const QString path = exportOverlayFile(*store, locator, prompter);

    EXPECT_EQ(path, overlays() + "expGuidepost.pos");
    EXPECT_EQ(TestDirs::read(path), shopOverlay);
    ASSERT_EQ(prompter.questions.size(), 1);
    EXPECT_EQ(prompter.questions[0].title, "Overlay Export FileName");
    EXPECT_EQ(prompter.questions[0].text, "Specify Overlay FileName");
    EXPECT_EQ(prompter.questions[0].defaultAnswer, "expGuidepost.pos");
    EXPECT_EQ(prompter.messages, QStringList{"Overlay File Has Been Created At\n" + path});

    // A second export under the same name replaces the first.
    store->clear();
    // A different object than before, so that lines left over from the first export would show up
    // in the comparison.
    add("BANK");
    prompter.answers = {QStringLiteral("expGuidepost.pos")};
    exportOverlayFile(*store, locator, prompter);
    EXPECT_EQ(TestDirs::read(path), "*UI-Guidepost Generated Overlay File\r\n"
                                    "BANK!5241.00N/00230.00W-UI-Guidepost Created\r\nBANK>\r\n");
}

TEST_F(Overlay, ExportWithoutHostFolderWritesIntoTheHomeFolder)
{
    // QDir::homePath() follows HOME on Unix, so the test moves HOME into its own folder to keep
    // the export out of the real one. The old value is put back before the checks, for the tests
    // that follow in this process.
    const QByteArray oldHome = qgetenv("HOME");
    const QString home = dirs.dataHome() + "/home";
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    add("SHOP");
    ScriptedPrompter prompter({QStringLiteral("expGuidepost.pos")});
    const QString path = exportOverlayFile(*store, HostLocator(), prompter);
    qputenv("HOME", oldHome);

    EXPECT_EQ(path, home + "/expGuidepost.pos");
    EXPECT_EQ(TestDirs::read(path), shopOverlay);
}

TEST_F(Overlay, CancelledExportWritesNothing)
{
    // An answer of nothing but spaces counts as cancelling: the path comes back empty and no
    // message is shown, in contrast to a refused name, which gets one.
    ScriptedPrompter prompter({QStringLiteral("   ")});
    EXPECT_TRUE(exportOverlayFile(*store, locator, prompter).isEmpty());
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_TRUE(QDir(overlays()).entryList(QDir::Files).isEmpty());
}

class ExportNames : public Overlay, public ::testing::WithParamInterface<const char *>
{
};

// A refused name gives an empty path and one message that quotes the name. The folder is checked
// as well, since a file could have been written before the refusal.
TEST_P(ExportNames, OutsideTheOverlayFolderAreRefused)
{
    const QString name = QString::fromLatin1(GetParam());
    ScriptedPrompter prompter({name});
    EXPECT_TRUE(exportOverlayFile(*store, locator, prompter).isEmpty());
    // Must stop the test on a wrong count, because the lines below index the first message.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].contains(name)) << prompter.messages[0].toStdString();
    EXPECT_TRUE(prompter.messages[0].contains("without a folder"));
    EXPECT_TRUE(QDir(overlays()).entryList(QDir::Files).isEmpty());
    // This is where "../evil.pos" would land when appended to the Overlays folder.
    EXPECT_FALSE(QFile::exists(dirs.hostDir() + "evil.pos"));
}

// "." and ".." hold no separator but name folders. The backslash is refused too, although on Linux
// it is an ordinary character in a file name.
INSTANTIATE_TEST_SUITE_P(Overlay, ExportNames,
                         ::testing::Values("../evil.pos", "sub/x.pos", "..", ".", "..\\evil.pos",
                                           "/tmp/evil.pos"));

TEST_F(Overlay, ExportMakesAMissingOverlaysFolderOfTheStation)
{
    // Just the Overlays folder is removed and the station folder stays; that is the condition for
    // making it anew. With the station folder gone as well, the export fails, as the next test
    // shows.
    QDir(overlays()).removeRecursively();
    add("SHOP");
    ScriptedPrompter prompter({QStringLiteral("expGuidepost.pos")});
    EXPECT_EQ(exportOverlayFile(*store, locator, prompter), overlays() + "expGuidepost.pos");
    EXPECT_EQ(TestDirs::read(overlays() + "expGuidepost.pos"), shopOverlay);
}

TEST_F(Overlay, ExportThatCannotCreateTheFileSaysSoAndLeavesNothing)
{
    add("SHOP");
    ScriptedPrompter prompter({QStringLiteral("expGuidepost.pos")});
    // A folder stands where the file should go.
    QDir().mkdir(overlays() + "expGuidepost.pos");
    EXPECT_TRUE(exportOverlayFile(*store, locator, prompter).isEmpty());
    // The recorded station folder is gone: nothing is made there.
    HostLocator gone;
    gone.setOverride(dirs.hostDir() + "gone/");
    prompter.answers = {QStringLiteral("expGuidepost.pos")};
    EXPECT_TRUE(exportOverlayFile(*store, gone, prompter).isEmpty());

    ASSERT_EQ(prompter.messages.size(), 2);
    EXPECT_TRUE(prompter.messages[0].startsWith("Overlay File Could Not Be Created At\n"
                                                + overlays() + "expGuidepost.pos\n"))
        << prompter.messages[0].toStdString();
    EXPECT_TRUE(prompter.messages[1].startsWith("Overlay File Could Not Be Created At\n"
                                                + dirs.hostDir()
                                                + "gone/Overlays/expGuidepost.pos\n"))
        << prompter.messages[1].toStdString();
    EXPECT_FALSE(QFile::exists(dirs.hostDir() + "gone"));
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would be
    // noticed. The one entry allowed is the folder the test made itself.
    EXPECT_EQ(QDir(overlays()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"expGuidepost.pos"});
}

TEST_F(Overlay, ReimportOfAnExportAddsNothingAndIntoAnEmptyStoreAddsShop)
{
    add("SHOP");
    ScriptedPrompter prompter({QStringLiteral("expGuidepost.pos")});
    const QString path = exportOverlayFile(*store, locator, prompter);

    // SHOP is already in the store, so its name is passed over. That is not an error: the import
    // is complete with 0 new objects.
    ImportResult r = importOverlayFile(*store, path);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.imported, 0);
    EXPECT_EQ(r.message, "0 New Objects Imported");
    EXPECT_EQ(names(), QStringList{"SHOP"});

    auto empty = std::make_unique<ObjectStore>();
    r = importOverlayFile(*empty, QStringLiteral(GP_TEST_DATA "/overlay/expGuidepost.pos"));
    EXPECT_EQ(r.message, "1 New Objects Imported");
    ASSERT_EQ(empty->count(), 1);
    const InfoObject &o = empty->at(0);
    EXPECT_EQ(o.name, "SHOP");
    // The text is the fixed comment of the overlay file, so an object's own text does not survive
    // an export and import.
    EXPECT_EQ(o.text, "UI-Guidepost Created");
    EXPECT_EQ(o.latText, "5241.00N");
    EXPECT_EQ(o.lonText, "00230.00W");
    EXPECT_EQ(o.decimalLat, convertAPRStoDecimal("5241.00N", true));
    EXPECT_EQ(o.decimalLon, convertAPRStoDecimal("00230.00W", false));
}

QByteArray objects(int n)
{
    QByteArray out("*many\r\n");
    for (int i = 0; i < n; ++i) {
        const QByteArray name = "OBJ" + QByteArray::number(i);
        out += name + "!5241.00N/00230.00W-number " + QByteArray::number(i) + "\r\n" + name
               + ">\r\n";
    }
    return out;
}

TEST_F(Overlay, ElevenObjectsBringTheWarningTenDoNot)
{
    ImportResult r = importBytes(objects(11));
    EXPECT_EQ(r.imported, 11);
    EXPECT_EQ(r.message, "Importing alot of beacons can result in a large amount of messages "
                         "returned from ?INFO\n11 New Objects Imported");

    // Needed because both imports use the names OBJ0, OBJ1 and so on: with the first eleven still
    // in the store, the ten would be passed over as known and the count would be 0.
    store->clear();
    r = importBytes(objects(10));
    EXPECT_EQ(r.message, "10 New Objects Imported");
    EXPECT_EQ(store->at(9).text, "number 9");
}

// After the "!" come eight characters of latitude, one symbol character, nine of longitude,
// another symbol character and then the text. The line after an object line is taken as its name
// line whatever it holds, here "*taken as the name line" and "x"; the name itself comes from
// before the "!".
TEST_F(Overlay, ImportReadsTheFieldsAtTheirPlaces)
{
    add("SHOP");
    const ImportResult r = importBytes(
        "\r\n*comment\r\n"
        "My Place!5241.00N/00230.00W-A long comment that runs well past fifty-five characters, "
        "\"quoted\", kept\r\n*taken as the name line\r\n"
        "shop!5240.00N\\00231.00W#lower case is another name\n" // LF alone ends a line too
        "x\n"
        "SHOP!5240.00N/00231.00W-in use\r\nSHOP>\r\n"
        "!5239.00N/0023\r\n>\r\n"
        "My Place!5238.00N/00230.00W-second of that name\r\nMy Place>");
    EXPECT_TRUE(r.complete) << r.message.toStdString();
    // Five object lines but three new objects: "SHOP" was in the store beforehand and the second
    // "My Place" repeats a name from this same file. "shop" and the empty name count as new. The
    // last name line has no line end and still completes the import.
    EXPECT_EQ(r.imported, 3);
    ASSERT_EQ(names(), QStringList({"SHOP", "My Place", "shop", ""}));
    const InfoObject &place = store->at(1);
    EXPECT_EQ(place.text, "A long comment that runs well past fifty-five characters, "
                          "\"quoted\", kept");
    EXPECT_EQ(store->at(2).lonText, "00231.00W");
    EXPECT_EQ(store->at(2).text, "lower case is another name");
    // A short object line gives short or empty fields.
    EXPECT_EQ(store->at(3).latText, "5239.00N");
    EXPECT_EQ(store->at(3).lonText, "0023");
    EXPECT_EQ(store->at(3).text, "");

    // What came in survives the object file, quotes and commas included.
    ASSERT_TRUE(store->saveObjects(dirs.appDir()));
    ObjectStore reread;
    ASSERT_TRUE(reread.loadObjects(dirs.appDir()));
    ASSERT_EQ(reread.count(), 4);
    EXPECT_EQ(reread.at(1).name, "My Place");
    EXPECT_EQ(reread.at(1).text, place.text);
}

// One broken file and what its import must report. Lines count from 1, comment lines included, and
// the reason is the wording between the colon and the full stop of the message.
struct StopCase
{
    const char *file;
    int imported;
    int line;
    const char *reason;
};

class ImportStops : public Overlay, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(ImportStops, SayWhereAndHowManyCameIn)
{
    const StopCase c = GetParam();
    const ImportResult r = importBytes(c.file);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.imported, c.imported);
    // What came in before the stop stays in the store; nothing is rolled back.
    EXPECT_EQ(store->count(), c.imported);
    EXPECT_EQ(r.stoppedAtLine, c.line);
    EXPECT_EQ(r.message, QStringLiteral("The import of in.pos stopped at line %1: %2.\n%3 New "
                                        "Objects Imported")
                             .arg(c.line)
                             .arg(QString::fromLatin1(c.reason))
                             .arg(c.imported));
}

INSTANTIATE_TEST_SUITE_P(
    Overlay, ImportStops,
    ::testing::Values(
        StopCase{"A!5241.00N/00230.00W-a\r\nA>\r\n   \r\nB!5241.00N/00230.00W-b\r\nB>\r\n", 1, 3,
                 "the line holds no \"!\""},
        StopCase{"*c\r\nA!5241.00N/00230.00W-a\r\nA>\r\nB!5241.00N/00230.00W-b\r\n", 1, 4,
                 "the object line has no name line after it"},
        StopCase{"no bang here\r\nnext\r\n", 0, 1, "the line holds no \"!\""}));

TEST_F(Overlay, BrokenLineInTheMiddleIsNamed)
{
    const ImportResult r = importOverlayFile(*store,
                                             QStringLiteral(GP_TEST_DATA "/overlay/broken.pos"));
    EXPECT_EQ(names(), QStringList({"MILL", "WEIR"}));
    EXPECT_EQ(r.stoppedAtLine, 7);
    // The message names the file without its folder, though the import was given the whole path.
    EXPECT_EQ(r.message, "The import of broken.pos stopped at line 7: the line holds no \"!\".\n"
                         "2 New Objects Imported");
}

TEST_F(Overlay, FullStoreStopsTheImport)
{
    for (int i = 0; i < ObjectStore::capacity - 1; ++i)
        add("N" + QString::number(i));
    const ImportResult r = importBytes(objects(3));
    EXPECT_EQ(store->count(), ObjectStore::capacity);
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(r.stoppedAtLine, 4);
    EXPECT_TRUE(r.reason.contains("full")) << r.reason.toStdString();
}

TEST_F(Overlay, MissingFileIsAReadFailure)
{
    const ImportResult r = importOverlayFile(*store, overlays() + "gone.pos");
    EXPECT_FALSE(r.complete);
    // Zero stands for a stop before any line was read, as real lines count from 1.
    EXPECT_EQ(r.stoppedAtLine, 0);
    EXPECT_TRUE(r.message.startsWith("The import of gone.pos stopped before its first line: "
                                     "the file could not be opened"))
        << r.message.toStdString();
    EXPECT_TRUE(r.message.endsWith("\n0 New Objects Imported"));
}

TEST_F(Overlay, FirstLinePreview)
{
    QString line = "before";
    TestDirs::write(overlays() + "a.pos", shopOverlay);
    ASSERT_TRUE(readFirstLine(overlays() + "a.pos", line));
    EXPECT_EQ(line, "*UI-Guidepost Generated Overlay File");
    TestDirs::write(overlays() + "empty.pos", QByteArray());
    // An empty file has no first line and fails like a missing one. Both failures leave the
    // caller's string alone, which is why the last check still finds the line read from a.pos.
    EXPECT_FALSE(readFirstLine(overlays() + "empty.pos", line));
    EXPECT_FALSE(readFirstLine(overlays() + "gone.pos", line));
    EXPECT_EQ(line, "*UI-Guidepost Generated Overlay File");
}

} // namespace
