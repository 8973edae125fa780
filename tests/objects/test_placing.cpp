// Placing an object where the map was clicked: the prompts, the order of the
// checks, the new last entry and the object file.

#include "map/mapstate.h"
#include "objects/objectstore.h"
#include "objects/placing.h"
#include "support/qtprinters.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"

#include <QDir>

#include <gtest/gtest.h>
#include <ostream>

using namespace guidepost;
using guidepost::test::ScriptedPrompter;
using guidepost::test::TestDirs;

namespace {

const QString tooLong = QStringLiteral("Name length is too long, 8 characters maximum");
const QString noSpaces = QStringLiteral("No Spaces Allowed in command name");
const QString inUse = QStringLiteral("Name already in use, please pick another name");

// One run of placeObject: the scripted answers, the names stored beforehand and what must come of
// it. The name and text at the end have defaults because a run that places nothing has no new
// entry to compare.
struct PlaceCase
{
    const char *what;
    QStringList answers;
    QStringList storeNames; // entries already in the store
    PlaceOutcome outcome;
    QStringList messages;
    int questions;
    const char *name = ""; // of the new entry
    QString text = {};
};

// gtest looks this up by the type of its argument, so it must stay in the namespace of PlaceCase.
// A failing case is then shown by its description and not as raw bytes.
void PrintTo(const PlaceCase &c, std::ostream *os)
{
    *os << c.what;
}

// What the main window hands over: the store, the map's pointer and the save.
struct Place
{
    TestDirs dirs;
    ObjectStore store;
    MapState map;

    PlaceOutcome operator()(ScriptedPrompter &prompter)
    {
        // The save is passed in as a callback, so placeObject decides whether and when it runs. A
        // failed save is told through the same prompter, where it would appear as an extra message
        // and fail the comparison in Checks.
        return placeObject(store, map, prompter, [this, &prompter] {
            if (QString why; !store.saveObjects(dirs.appDir(), &why))
                prompter.tell(why);
        });
    }
};

class Placing : public ::testing::TestWithParam<PlaceCase>
{
protected:
    Place place;

    // Sets the position as text and as decimals, since the new entry takes both from the map. They
    // have to agree: 5130.00N is 51 degrees 30 minutes, so 51.5, and 00200.00W is -2.0.
    void pointAt(const char *lat, const char *lon, double dlat, double dlon)
    {
        place.map.pointerLatText = QString::fromLatin1(lat);
        place.map.pointerLonText = QString::fromLatin1(lon);
        place.map.pointerLat = dlat;
        place.map.pointerLon = dlon;
    }
};

TEST_P(Placing, Checks)
{
    const PlaceCase c = GetParam();
    // The stored entries get a position other than the pointer's, so a new entry that copied
    // theirs would be noticed. Their names go in exactly as written, which the case with Shop
    // relies on.
    for (const QString &n : c.storeNames)
        place.store.add({n, {}, QStringLiteral("5241.00N"), QStringLiteral("00230.00W"), 0, 0});
    // The count before placing is also the index of the new entry, because it goes last.
    const qint16 before = place.store.count();
    pointAt("5130.00N", "00200.00W", 51.5, -2.0);

    ScriptedPrompter prompter(c.answers);
    EXPECT_EQ(place(prompter), c.outcome);
    EXPECT_EQ(prompter.messages, c.messages);
    EXPECT_EQ(prompter.questions.size(), c.questions);

    const QString file = place.dirs.appDir() + QStringLiteral("/guidepost.obj");
    // The starting entries were put in memory alone, so no object file exists yet. If one is there
    // after a refusal or a cancel, the save was called when it should not have been.
    if (c.outcome != PlaceOutcome::Placed) {
        EXPECT_EQ(place.store.count(), before);
        EXPECT_FALSE(QFile::exists(file));
        return;
    }
    ASSERT_EQ(place.store.count(), before + 1);
    const InfoObject &o = place.store.at(before);
    EXPECT_EQ(o.name, QString::fromLatin1(c.name));
    EXPECT_EQ(o.text, c.text);
    EXPECT_EQ(o.latText, QStringLiteral("5130.00N"));
    EXPECT_EQ(o.lonText, QStringLiteral("00200.00W"));
    EXPECT_EQ(o.decimalLat, 51.5);
    EXPECT_EQ(o.decimalLon, -2.0);
    // Written at once, the new object as the file's last line.
    const QList<QByteArray> lines = TestDirs::read(file).split('\n');
    ASSERT_GE(lines.size(), 2);
    // The file ends in CR LF, so splitting at the LF leaves an empty last item. The last entry is
    // therefore the one before it, still with its CR.
    EXPECT_EQ(lines.at(lines.size() - 2),
              QByteArray("\"" + o.name.toLatin1() + "\",\"" + o.text.toLatin1()
                         + "\",\"5130.00N\",\"00200.00W\"\r"));
}

const QString sixty = QString(60, QLatin1Char('x'));

// The messages and the number of questions together pin down the order of the checks. Length comes
// first, then spaces, both before the text is asked for, so those refusals show one question. The
// name in use is found after the text, hence two. The typed name is upper-cased but stored names
// are not, so shop becomes SHOP and does not clash with Shop. An empty list of answers makes the
// prompter cancel at once. Cancelling at the text still places the object, with an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placing,
    ::testing::Values(
        PlaceCase{"trimmed and upper-cased",
                  {QStringLiteral("  shop  "), QStringLiteral(" The Local Shop ")},
                  {},
                  PlaceOutcome::Placed,
                  {},
                  2,
                  "SHOP",
                  QStringLiteral("The Local Shop")},
        PlaceCase{"eight characters",
                  {QStringLiteral("SHOPPING"), QStringLiteral("Open 9,00 to 17,00")},
                  {},
                  PlaceOutcome::Placed,
                  {},
                  2,
                  "SHOPPING",
                  QStringLiteral("Open 9,00 to 17,00")},
        PlaceCase{"nine characters",
                  {QStringLiteral("SHOPPING1")},
                  {},
                  PlaceOutcome::Rejected,
                  {tooLong},
                  1},
        PlaceCase{
            "a space", {QStringLiteral("MY SHOP")}, {}, PlaceOutcome::Rejected, {noSpaces}, 1},
        PlaceCase{"length before spaces",
                  {QStringLiteral("MY BIG SHOP")},
                  {},
                  PlaceOutcome::Rejected,
                  {tooLong},
                  1},
        PlaceCase{"in use after the text",
                  {QStringLiteral("shop"), QStringLiteral("x")},
                  {QStringLiteral("BANK"), QStringLiteral("SHOP")},
                  PlaceOutcome::Rejected,
                  {inUse},
                  2},
        PlaceCase{"case-sensitive comparison",
                  {QStringLiteral("shop"), QStringLiteral("x")},
                  {QStringLiteral("Shop")},
                  PlaceOutcome::Placed,
                  {},
                  2,
                  "SHOP",
                  QStringLiteral("x")},
        PlaceCase{"cancel at the name", {}, {}, PlaceOutcome::Cancelled, {}, 1},
        PlaceCase{"blank name", {QStringLiteral("   ")}, {}, PlaceOutcome::Cancelled, {}, 1},
        PlaceCase{"cancel at the text",
                  {QStringLiteral("CAFE")},
                  {},
                  PlaceOutcome::Placed,
                  {},
                  2,
                  "CAFE",
                  QString()},
        PlaceCase{"text cut to 55",
                  {QStringLiteral("CAFE"), sixty},
                  {},
                  PlaceOutcome::Placed,
                  {},
                  2,
                  "CAFE",
                  QString(55, QLatin1Char('x'))}));

TEST(PlacingPrompts, TitlesTextsAndDefaults)
{
    Place place;
    ScriptedPrompter prompter({QStringLiteral("SHOP"), QStringLiteral("T")});
    place(prompter);
    ASSERT_EQ(prompter.questions.size(), 2);
    EXPECT_EQ(prompter.questions[0].title, QStringLiteral("Specify Info Command Name"));
    EXPECT_EQ(
        prompter.questions[0].text,
        QStringLiteral("Please enter the name of the command you wish this object to respond to"));
    // These defaults belong to the prompts themselves: the store is empty, so they cannot come
    // from an earlier entry.
    EXPECT_EQ(prompter.questions[0].defaultAnswer, QStringLiteral("SHOP"));
    EXPECT_EQ(prompter.questions[1].title, QStringLiteral("Specify Info Message Text"));
    EXPECT_EQ(
        prompter.questions[1].text,
        QStringLiteral("Please enter the text which supports this command, upto 55 characters"));
    EXPECT_EQ(prompter.questions[1].defaultAnswer, QStringLiteral("The Local Shop"));
}

TEST(PlacingFull, StoreOf2001SaysSoAndChangesNothing)
{
    Place place;
    place.store.replaceAll(QList<InfoObject>(ObjectStore::capacity));
    ScriptedPrompter prompter({QStringLiteral("NEW"), QStringLiteral("T")});
    EXPECT_EQ(place(prompter), PlaceOutcome::Rejected);
    // A full store is reported before anything is asked, so nobody types answers in vain. It also
    // leaves both scripted answers unused.
    EXPECT_TRUE(prompter.questions.isEmpty());
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].contains(QStringLiteral("full")))
        << prompter.messages[0].toStdString();
    EXPECT_EQ(place.store.count(), ObjectStore::capacity);
    EXPECT_FALSE(QFile::exists(place.dirs.appDir() + QStringLiteral("/guidepost.obj")));

    // One place left: the 2001st object is placed.
    place.store.replaceAll(QList<InfoObject>(ObjectStore::capacity - 1));
    // The same prompter serves again: NEW and T are still waiting, and they fill index 2000, the
    // last one.
    EXPECT_EQ(place(prompter), PlaceOutcome::Placed);
    EXPECT_EQ(place.store.count(), ObjectStore::capacity);
}

} // namespace
