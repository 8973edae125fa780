/*
 * Drives an ObjectsEditor and an ObjectStore together, with a scripted prompter giving the
 * answers. The editor takes its entries from the store at open; marks, renames and text changes
 * then stay in the editor until writeBack carries them over and drops the marked entries. The
 * store may grow in between, so editName is given the store for its check on used names, and
 * writeBack must keep the later additions. Some tests go on through the object file to show that
 * edits survive a save and a load.
 */
#include "objects/objectseditor.h"
#include "objects/objectstore.h"
#include "support/qtprinters.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

using namespace guidepost;
using guidepost::test::ScriptedPrompter;
using guidepost::test::TestDirs;

namespace {

const QString lengthMessage = QStringLiteral("Name length is too long, 8 characters maximum");
const QString spaceMessage = QStringLiteral("No Spaces Allowed in command name");
const QString usedMessage = QStringLiteral("Name already used, edit aborted");

class Editor : public ::testing::Test
{
protected:
    // The decimals are given beside the texts, with west negative: 00230.00W is 2 degrees 30
    // minutes, so -2.5, and 5241.00N is 52 + 41/60, about 52.68.
    void add(const QString &name, const QString &text, const QString &lat = "5241.00N",
             const QString &lon = "00230.00W", double dlat = 52.68, double dlon = -2.5)
    {
        store->add({name, text, lat, lon, dlat, dlon});
    }
    QStringList names() const
    {
        QStringList n;
        for (int i = 0; i < store->count(); ++i)
            n << store->at(i).name;
        return n;
    }
    // Fills the store before opening, because the editor holds the entries present at open. Each
    // text is built from its name, so a check can tell whether the two stayed together.
    void openWith(std::initializer_list<const char *> list)
    {
        for (const char *n : list)
            add(QString::fromLatin1(n), QStringLiteral("Text of ") + QString::fromLatin1(n));
        editor->open(*store);
    }

    // Held by pointer so that a test can swap in a new, empty store, as the loop over the cut
    // cases does.
    std::unique_ptr<ObjectStore> store = std::make_unique<ObjectStore>();
    std::unique_ptr<ObjectsEditor> editor = std::make_unique<ObjectsEditor>();
};

struct LineCase
{
    const char *name;
    const char *text;
    const char *line;
};

class ListLines : public ::testing::TestWithParam<LineCase>
{
};

// The name is trimmed and padded to ten columns and one space follows, so the text starts at
// column 11 counted from 0: SHOP takes 4 characters and 7 spaces. The text is not trimmed, so "
// spaced " keeps both blanks. Two empty strings still give 11 spaces.
TEST_P(ListLines, PutTheTextInOneColumn)
{
    const LineCase c = GetParam();
    EXPECT_EQ(ObjectsEditor::listLine(QString::fromLatin1(c.name), QString::fromLatin1(c.text)),
              QString::fromLatin1(c.line));
}

INSTANTIATE_TEST_SUITE_P(Editor, ListLines,
                         ::testing::Values(LineCase{"SHOP", "The Local Shop",
                                                    "SHOP       The Local Shop"},
                                           LineCase{"  SHOP ", " spaced ", "SHOP        spaced "},
                                           LineCase{"ABCDEFGHIJ", "ten", "ABCDEFGHIJ ten"},
                                           // Longer names (imports) are followed by one space.
                                           LineCase{"My Long Place", "x", "My Long Place x"},
                                           LineCase{"", "", "           "}));

TEST_F(Editor, EmptyStoreGivesNoLinesAndWritesBackEmpty)
{
    editor->open(*store);
    EXPECT_EQ(editor->editCount(), 0);
    EXPECT_TRUE(editor->lines().isEmpty());
    editor->writeBack(*store);
    EXPECT_EQ(store->count(), 0);

    TestDirs dirs;
    ASSERT_TRUE(store->saveObjects(dirs.appDir()));
    EXPECT_EQ(TestDirs::read(dirs.appDir() + "/guidepost.obj"), QByteArray());
}

TEST_F(Editor, DeleteMarksUndoRestoresAndWriteBackDropsOnlyMarkedLines)
{
    openWith({"BANK", "CAFE", "SHOP", "ZOO"});
    ASSERT_EQ(editor->lines().size(), 4);

    // A mark shows as a leading asterisk, and undoing it must restore the exact former line.
    editor->deleteLine(1);
    EXPECT_TRUE(editor->isMarked(1));
    EXPECT_EQ(editor->line(1), "*CAFE       Text of CAFE");
    editor->undoLine(1);
    EXPECT_FALSE(editor->isMarked(1));
    EXPECT_EQ(editor->line(1), "CAFE       Text of CAFE");

    // Marking leaves the lines in place, so indexes do not shift: 0 and 2 are BANK and SHOP. Were
    // a line removed at once, 2 would mean ZOO.
    editor->deleteLine(0);
    editor->deleteLine(2);
    // The store is untouched while the editor is open.
    EXPECT_EQ(names(), QStringList({"BANK", "CAFE", "SHOP", "ZOO"}));

    editor->writeBack(*store);
    EXPECT_EQ(names(), QStringList({"CAFE", "ZOO"}));
    EXPECT_EQ(store->at(1).text, "Text of ZOO");
    EXPECT_EQ(store->at(1).latText, "5241.00N");
    EXPECT_EQ(store->at(1).decimalLon, -2.5);
}

struct NameCase
{
    const char *answer;
    const char *message; // empty: accepted or silently ignored
    const char *nameAfter;
};

// Uses WithParamInterface and not TestWithParam, because Editor already derives from
// ::testing::Test and a second Test base would be ambiguous.
class EditName : public Editor, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(EditName, TestsLengthSpacesAndNamesInUse)
{
    openWith({"BANK", "SHOP", "ZOO"});
    editor->deleteLine(0); // a marked line's name still counts as used
    const NameCase c = GetParam();
    ScriptedPrompter prompter({QString::fromLatin1(c.answer)});

    const bool changed = editor->editName(2, prompter, *store);

    // A refused name ends the edit and is not asked for again, so each case sees one question.
    ASSERT_EQ(prompter.questions.size(), 1);
    EXPECT_EQ(prompter.questions[0].title, "Specify Info Command Name");
    EXPECT_EQ(prompter.questions[0].text,
              "Please enter the name of the command you wish this object to respond to");
    EXPECT_EQ(prompter.questions[0].defaultAnswer, "ZOO");
    const QString message = QString::fromLatin1(c.message);
    EXPECT_EQ(prompter.messages, message.isEmpty() ? QStringList() : QStringList{message});
    EXPECT_EQ(editor->entry(2).name, QString::fromLatin1(c.nameAfter));
    EXPECT_EQ(changed, editor->entry(2).name != "ZOO");
    EXPECT_EQ(editor->line(2), ObjectsEditor::listLine(c.nameAfter, "Text of ZOO"));
}

// The answer is trimmed and upper-cased before the checks, so shop meets SHOP. Length comes before
// spaces: MY BIG SHOP has 11 characters and gets the length message, MY SHOP has 7 and gets the
// one on spaces. The entry's own name counts as used, so zoo is refused for ZOO.
INSTANTIATE_TEST_SUITE_P(
    Editor, EditName,
    ::testing::Values(NameCase{"cafe", "", "CAFE"}, NameCase{"  abc  ", "", "ABC"},
                      NameCase{"SHOPPING", "", "SHOPPING"},
                      NameCase{"SHOPPING1", "Name length is too long, 8 characters maximum", "ZOO"},
                      NameCase{"MY SHOP", "No Spaces Allowed in command name", "ZOO"},
                      NameCase{"MY BIG SHOP", "Name length is too long, 8 characters maximum",
                               "ZOO"},
                      NameCase{"zoo", "Name already used, edit aborted", "ZOO"},
                      NameCase{"shop", "Name already used, edit aborted", "ZOO"},
                      NameCase{"bank", "Name already used, edit aborted", "ZOO"},
                      NameCase{"", "", "ZOO"}, NameCase{"   ", "", "ZOO"}));

// ABC would sort before BANK, yet it stays second: neither the rename nor writeBack sorts.
TEST_F(Editor, RenamedObjectKeepsItsPlaceAndPosition)
{
    openWith({"BANK", "ZOO"});
    ScriptedPrompter prompter({QStringLiteral("abc")});
    ASSERT_TRUE(editor->editName(1, prompter, *store));
    editor->writeBack(*store);
    EXPECT_EQ(names(), QStringList({"BANK", "ABC"}));
    EXPECT_EQ(store->at(1).text, "Text of ZOO");
    EXPECT_EQ(store->at(1).lonText, "00230.00W");
}

TEST_F(Editor, EditTextKeepsFiftyFiveCharactersAndIgnoresAnEmptyAnswer)
{
    openWith({"SHOP"});
    const QString seventy = QString(70, QLatin1Char('x'));
    // The first answer has 74 characters: trimming leaves 70 and the cut leaves 55. The null
    // string after it must leave that text as it is.
    ScriptedPrompter prompter({"  " + seventy + "  ", QString()});

    ASSERT_TRUE(editor->editText(0, prompter));
    EXPECT_EQ(editor->entry(0).text, QString(55, QLatin1Char('x')));
    EXPECT_EQ(editor->line(0), "SHOP       " + QString(55, QLatin1Char('x')));

    EXPECT_FALSE(editor->editText(0, prompter));
    EXPECT_EQ(editor->entry(0).text, QString(55, QLatin1Char('x')));

    ASSERT_EQ(prompter.questions.size(), 2);
    EXPECT_EQ(prompter.questions[0].title, "Specify Info Message Text");
    EXPECT_EQ(prompter.questions[0].text,
              "Please enter the text which supports this command, upto 55 characters");
    EXPECT_EQ(prompter.questions[0].defaultAnswer, "Text of SHOP");
    EXPECT_EQ(prompter.questions[1].defaultAnswer, QString(55, QLatin1Char('x')));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(Editor, ObjectsAddedWhileOpenStayAfterTheEditorsEntries)
{
    openWith({"BANK", "SHOP"});
    editor->deleteLine(0);
    // A map click and an import append to the live store meanwhile.
    add(QStringLiteral("NEW1"), QStringLiteral("placed"));
    add(QStringLiteral("NEW2"), QStringLiteral("imported"));

    // Their names are in use for the editor too.
    ScriptedPrompter prompter({QStringLiteral("new1")});
    // new1 becomes NEW1, which is in the store but not among the entries taken at open, so the
    // check must search the live store.
    EXPECT_FALSE(editor->editName(1, prompter, *store));
    EXPECT_EQ(prompter.messages, QStringList{usedMessage});

    // writeBack must tell the two entries it opened with from the two appended since. Replacing
    // the whole store with the editor's lines would lose NEW1 and NEW2.
    editor->writeBack(*store);
    EXPECT_EQ(names(), QStringList({"SHOP", "NEW1", "NEW2"}));
    EXPECT_EQ(store->at(2).text, "imported");
}

TEST_F(Editor, QuotesTypedIntoNameAndTextSurviveTheObjectFile)
{
    openWith({"SHOP"});
    ScriptedPrompter prompter({QStringLiteral("a\"b"), QStringLiteral("Say \"hi\", then go")});
    ASSERT_TRUE(editor->editName(0, prompter, *store));
    ASSERT_TRUE(editor->editText(0, prompter));
    editor->writeBack(*store);

    TestDirs dirs;
    ASSERT_TRUE(store->saveObjects(dirs.appDir()));
    ObjectStore reread;
    ASSERT_TRUE(reread.loadObjects(dirs.appDir()));
    ASSERT_EQ(reread.count(), 1);
    EXPECT_EQ(reread.at(0).name, "A\"B");
    EXPECT_EQ(reread.at(0).text, "Say \"hi\", then go");
    EXPECT_EQ(reread.at(0).latText, "5241.00N");
}

} // namespace

TEST_F(Editor, CutsKeepWholeCharactersAndReadBackAsShown)
{
    // At the limit: an emoji (two UTF-16 units), a letter with a combining
    // accent, a space; each case cut at the 55th character.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString accent = QStringLiteral("e\u0301");
    // The limit counts characters as a reader sees them, not UTF-16 units: 54 letters and an emoji
    // are 55 characters in 56 units and stay whole. A space in 55th place is trimmed after the
    // cut, leaving 54. The last case has 53 + 2 = 55 characters in 57 units, so nothing is cut.
    struct Case
    {
        QString typed, kept;
    } const cases[] = {
        {QString(54, u'a') + emoji + "b", QString(54, u'a') + emoji},
        {QString(54, u'a') + accent + "b", QString(54, u'a') + accent},
        {QString(54, u'a') + " b", QString(54, u'a')},
        {QString(53, u'a') + emoji + emoji, QString(53, u'a') + emoji + emoji},
    };
    TestDirs dirs;
    for (const Case &c : cases) {
        // Each case needs SHOP as the single entry, and opening the same editor again must replace
        // what it held.
        store = std::make_unique<ObjectStore>();
        openWith({"SHOP"});
        ScriptedPrompter prompter({c.typed});
        ASSERT_TRUE(editor->editText(0, prompter));
        EXPECT_EQ(editor->entry(0).text, c.kept) << c.typed.toStdString();
        // What the editor showed is what the object file gives back.
        editor->writeBack(*store);
        QString why;
        ASSERT_TRUE(store->saveObjects(dirs.appDir(), &why)) << why.toStdString();
        ObjectStore reread;
        ASSERT_TRUE(reread.loadObjects(dirs.appDir(), &why)) << why.toStdString();
        ASSERT_EQ(reread.count(), 1);
        EXPECT_EQ(reread.at(0).text, c.kept);
    }
}
