/*
 * Checks how an ObjectStore moves its entries between memory and a file of quoted fields, four to
 * an entry, and what it promises about order, capacity and change signals. The file tests put
 * bytes in a directory of their own, load them, perhaps add or sort, save, and compare the bytes
 * or read them into a second store. A load that fails or finds the file cut short blocks saving,
 * so that the file on disk survives, until a whole store is taken over. The later tests work in
 * memory and count the changed signal for each kind of edit.
 */
#include "map/positions.h"
#include "objects/objectstore.h"
#include "support/filesizelimit.h"
#include "support/qtprinters.h"
#include "support/testdirs.h"
#include "support/unreadable.h"

#include <QDir>
#include <QFile>

#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

using namespace guidepost;
using guidepost::test::TestDirs;

namespace {

class Store : public ::testing::Test
{
protected:
    QString obj() const { return dirs.appDir() + QStringLiteral("/guidepost.obj"); }
    void setFile(const QByteArray &bytes) const { TestDirs::write(obj(), bytes); }
    QByteArray file() const { return TestDirs::read(obj()); }
    // Clears the warnings first, so that a count checked afterwards belongs to this load. The
    // helper returns void because the ASSERT macros of gtest return without a value.
    void load()
    {
        warnings.clear();
        QString error;
        ASSERT_TRUE(store->loadObjects(dirs.appDir(), &error, &warnings)) << error.toStdString();
    }
    void save()
    {
        QString error;
        ASSERT_TRUE(store->saveObjects(dirs.appDir(), &error)) << error.toStdString();
    }
    QStringList names() const
    {
        QStringList n;
        for (int i = 0; i < store->count(); ++i)
            n << store->at(i).name;
        return n;
    }
    void add(const QString &name, const QString &text = QString())
    {
        store->add({name, text, QStringLiteral("0000.00N"), QStringLiteral("00000.00W"), 0, 0});
    }

    TestDirs dirs;
    std::unique_ptr<ObjectStore> store = std::make_unique<ObjectStore>(); // 2001 entries
    QStringList warnings;
};

TEST_F(Store, ShopBankCafeLoadSortedAndSaveBackIntact)
{
    const QByteArray fixture = TestDirs::read(
        QStringLiteral(GP_TEST_DATA "/objects/guidepost.obj"));
    ASSERT_FALSE(fixture.isEmpty());
    setFile(fixture);
    load();
    // Sorting is a step of its own: loading keeps the order of the file.
    store->sortObjects();
    EXPECT_TRUE(warnings.isEmpty());
    ASSERT_EQ(names(), QStringList({"BANK", "CAFE", "SHOP"}));
    EXPECT_EQ(store->at(0).text, "Cash \"24/7\" at the corner");
    EXPECT_EQ(store->at(1).text, "Open 9,00 to 17,00");
    const InfoObject &shop = store->at(2);
    EXPECT_EQ(shop.text, "The Local Shop");
    EXPECT_EQ(shop.latText, "5241.00N");
    EXPECT_EQ(shop.lonText, "00230.00W");
    // The file holds the position as text alone, so loading must work out the decimals. They are
    // compared exactly, which holds because the same conversion is applied to the same text.
    EXPECT_EQ(shop.decimalLat, convertAPRStoDecimal(QStringLiteral("5241.00N"), true));
    EXPECT_EQ(shop.decimalLon, convertAPRStoDecimal(QStringLiteral("00230.00W"), false));

    save();
    // On saving, a quote inside a field is doubled, a comma inside quotes stays as it is, and each
    // entry ends in CR LF. "24/7" therefore appears as ""24/7"", and 9,00 does not split its
    // field.
    EXPECT_EQ(
        file(),
        QByteArray("\"BANK\",\"Cash \"\"24/7\"\" at the corner\",\"5241.30N\",\"00229.50W\"\r\n"
                   "\"CAFE\",\"Open 9,00 to 17,00\",\"5240.99N\",\"00230.12W\"\r\n"
                   "\"SHOP\",\"The Local Shop\",\"5241.00N\",\"00230.00W\"\r\n"));
    ObjectStore &before = *store;
    auto again = std::make_unique<ObjectStore>();
    ASSERT_TRUE(again->loadObjects(dirs.appDir()));
    ASSERT_EQ(again->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again->at(i).name, before.at(i).name);
        EXPECT_EQ(again->at(i).text, before.at(i).text);
        EXPECT_EQ(again->at(i).latText, before.at(i).latText);
        EXPECT_EQ(again->at(i).lonText, before.at(i).lonText);
    }
}

TEST_F(Store, QuotesAnywhereInAFieldReadBackIntact)
{
    // Each string stands where a reader could mistake a quote for the end of a field. A lone quote
    // is written as four: the two around the field and the doubled one inside. In a "," b the
    // inner quotes are doubled too, so the comma between them must not separate fields.
    const QStringList tricky = {"\"", "\"\"", "\"START", "END\"", "a \",\" b", "x\",\"y\",\"z"};
    for (const QString &t : tricky)
        add(t, t);
    save();
    load();
    ASSERT_EQ(store->count(), tricky.size());
    for (int i = 0; i < tricky.size(); ++i) {
        EXPECT_EQ(store->at(i).name, tricky[i]);
        EXPECT_EQ(store->at(i).text, tricky[i]);
        // An unchanged latitude shows that no field before it was split, which would have shifted
        // the later ones.
        EXPECT_EQ(store->at(i).latText, "0000.00N");
    }
}

TEST_F(Store, MissingFileGivesAnEmptyStoreAndNoFile)
{
    // Loading from a directory without a file counts as success and must still remove what the
    // store held before. It must not create the file either, and saving stays allowed.
    add(QStringLiteral("OLD"));
    load();
    EXPECT_EQ(store->count(), 0);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(QFile::exists(obj()));
    EXPECT_FALSE(store->saveBlocked());

    save(); // an empty store gives an empty file
    EXPECT_TRUE(QFile::exists(obj()));
    EXPECT_EQ(QFileInfo(obj()).size(), 0);
    load();
    EXPECT_EQ(store->count(), 0);
}

TEST_F(Store, UpperCaseFileIsReadAndRewrittenInPlace)
{
    const QString upper = dirs.appDir() + QStringLiteral("/GUIDEPOST.OBJ");
    TestDirs::write(upper, "\"SHOP\",\"The Local Shop\",\"5241.00N\",\"00230.00W\"\r\n");
    load();
    ASSERT_EQ(names(), QStringList({"SHOP"}));
    add(QStringLiteral("AAA"), QStringLiteral("new"));
    save();
    // A new entry goes last; it finds its sorted place only at the next start.
    EXPECT_EQ(TestDirs::read(upper), "\"SHOP\",\"The Local Shop\",\"5241.00N\",\"00230.00W\"\r\n"
                                     "\"AAA\",\"new\",\"0000.00N\",\"00000.00W\"\r\n");
    // The save must go to the name found on disk. A second file in lower case would leave two
    // object files, and the listing would show both.
    EXPECT_EQ(QDir(dirs.appDir()).entryList(QDir::Files), QStringList({"GUIDEPOST.OBJ"}));
}

struct ParseCase
{
    const char *file;
    std::vector<const char *> fields; // the four fields of each entry, in order (Latin-1)
};

// Adds the parameter to the Store fixture through WithParamInterface, since Store already brings
// the ::testing::Test base.
class Reading : public Store, public ::testing::WithParamInterface<ParseCase>
{
};

TEST_P(Reading, TakesFieldsFourToAnEntry)
{
    setFile(GetParam().file);
    load();
    // The fields of all entries go into one flat list, so a missing, extra or shifted field shows
    // up as a difference.
    QStringList got;
    for (int i = 0; i < store->count(); ++i) {
        const InfoObject &o = store->at(i);
        got << o.name << o.text << o.latText << o.lonText;
    }
    QStringList expected;
    for (const char *f : GetParam().fields)
        expected << QString::fromLatin1(f);
    EXPECT_EQ(got, expected) << GetParam().file;
}

// Blanks around a field without quotes are dropped, so "  SHOP " gives SHOP. Quoted empty fields
// do count: B followed by three of them is a full entry, while a blank line adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reading,
    ::testing::Values(
        // Written by hand: LF line ends, no final line end, fields without quotes.
        ParseCase{"\"A\",\"t\",\"1\",\"2\"\n\"B\",\"u\",\"3\",\"4\"",
                  {"A", "t", "1", "2", "B", "u", "3", "4"}},
        ParseCase{"  SHOP , Local shop ,5241.00N,00230.00W\r\n",
                  {"SHOP", "Local shop", "5241.00N", "00230.00W"}},
        // A line end separates fields like a comma does.
        ParseCase{"\"A\",\"t\"\r\n\"1\",\"2\"\r\n", {"A", "t", "1", "2"}},
        // Blank lines between entries carry nothing.
        ParseCase{"\r\n\"A\",\"t\",\"1\",\"2\"\r\n\r\n  \r\n\"B\",\"\",\"\",\"\"\r\n\r\n",
                  {"A", "t", "1", "2", "B", "", "", ""}},
        // Text after a closing quote is passed over up to the separator.
        ParseCase{"\"A\"x,\"t\" ,\"1\",\"2\"\r\n", {"A", "t", "1", "2"}},
        // Bytes stay as they are.
        ParseCase{"\"CAF\xc9\",\"\xb0 Caf\xe9\",\"1\",\"2\"\r\n",
                  {"CAF\xc9", "\xb0 Caf\xe9", "1", "2"}},
        ParseCase{"", {}}));

TEST_F(Store, FilesWithoutQuotesInFieldsAreWrittenByteForByte)
{
    const QByteArray bytes("\"SHOP\",\"The Local Shop\",\"5241.00N\",\"00230.00W\"\r\n"
                           "\"bank\",\"\",\"\",\"\"\r\n"
                           "\"CAF\xc9\",\"Caf\xe9, 9,00\",\"0000.00N\",\"00000.00E\"\r\n");
    setFile(bytes);
    load();
    ASSERT_EQ(store->count(), 3);
    // Without the file removed, a save that wrote nothing would pass, because the bytes set above
    // would still be there.
    QFile::remove(obj());
    save();
    EXPECT_EQ(file(), bytes);
}

TEST_F(Store, ExchangeSortGivesThePartsOrder)
{
    for (const char *n : {"ZOO", "bank", "SHOP1", "SHOP", "BANK"})
        add(QString::fromLatin1(n));
    store->sortObjects();
    // Names compare by character code, so capitals come before small letters and bank ends up
    // after ZOO. A name that begins another comes first: SHOP before SHOP1.
    EXPECT_EQ(names(), QStringList({"BANK", "SHOP", "SHOP1", "ZOO", "bank"}));
    store->clear();

    // Equal names: the exchanges with other entries reorder them.
    add(QStringLiteral("B"), QStringLiteral("first"));
    add(QStringLiteral("B"), QStringLiteral("second"));
    add(QStringLiteral("A"), QStringLiteral("third"));
    // The A at index 2 changes places with the B at index 0, which puts "first" behind "second";
    // the two equal names are then left alone. A stable sort would keep "first" in front and fail
    // here.
    store->sortObjects();
    ASSERT_EQ(names(), QStringList({"A", "B", "B"}));
    EXPECT_EQ(store->at(1).text, "second");
    EXPECT_EQ(store->at(2).text, "first");
}

TEST_F(Store, ShortLastEntryIsKeptAndReported)
{
    // The last entry has two of its four fields. It is kept with the others empty, and the warning
    // must name it.
    setFile("\"A\",\"t\",\"1\",\"2\"\r\n\"B\",\"half\"\r\n");
    load();
    ASSERT_EQ(store->count(), 2);
    EXPECT_EQ(store->at(1).name, "B");
    EXPECT_EQ(store->at(1).text, "half");
    EXPECT_EQ(store->at(1).latText, "");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("\"B\""))) << warnings[0].toStdString();
}

// A file cut short is read as far as it goes, and never saved over until
// a whole file is read again; files a person may leave are whole.
TEST_F(Store, FileCutShortIsNeverSavedOver)
{
    const QByteArray whole = "\"BANK\",\"Open 9-16\",\"5241.10N\",\"00230.10W\"\r\n"
                             "\"CAFE\",\"Cake\",\"5241.20N\",\"00230.20W\"\r\n";
    const struct
    {
        QByteArray bytes;
        const char *line; // nullptr: whole
    } cases[] = {
        {whole.left(60), "line 2"}, // three fields, the third open
        {whole.left(whole.size() - 4), "line 2"}, // four fields, the last open
        {whole.left(whole.size() - 2), nullptr}, // no last line end
        {"SHOP,Local shop,5241.00N,00230.00W", nullptr}, // by hand, no quotes
        {"", nullptr},
    };
    // One store runs through the cases in turn, so a load of a whole file must also clear the torn
    // state left by the case before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        setFile(c.bytes);
        load();
        // The added entry makes the store differ from the file, so a save that wrongly went
        // through would change the bytes compared below.
        add(QStringLiteral("NEW"));
        QString error;
        const bool saved = store->saveObjects(dirs.appDir(), &error);
        if (c.line) {
            EXPECT_TRUE(store->torn().contains(QLatin1String(c.line)))
                << store->torn().toStdString();
            EXPECT_TRUE(store->torn().contains(obj())) << store->torn().toStdString();
            EXPECT_FALSE(saved);
            EXPECT_TRUE(error.contains(QLatin1String("is cut short"))) << error.toStdString();
            EXPECT_EQ(file(), c.bytes);
        } else {
            EXPECT_TRUE(store->torn().isEmpty()) << store->torn().toStdString();
            EXPECT_TRUE(saved) << error.toStdString();
        }
    }
    // A store read whole again takes over, and saves.
    ObjectStore reread;
    setFile(whole);
    ASSERT_TRUE(reread.loadObjects(dirs.appDir()));
    setFile(whole.left(60));
    load();
    ASSERT_TRUE(store->saveBlocked());
    // Taking over a whole store must bring its entries and lift the block as well; otherwise the
    // save below would be refused.
    store->takeOver(reread);
    EXPECT_FALSE(store->saveBlocked());
    EXPECT_EQ(names(), QStringList({"BANK", "CAFE"}));
    save();
    EXPECT_EQ(file(), whole);
}

TEST_F(Store, EntriesBeyondCapacityAreNamedInAWarning)
{
    QByteArray bytes;
    // With a capacity of 2001 the file gets 2003 entries, N0 to N2002. Indexes 0 to 2000 are
    // filled, so N2000 is the last one kept, and one warning names the two left over.
    for (int i = 0; i < ObjectStore::capacity + 2; ++i)
        bytes += "\"N" + QByteArray::number(i) + "\",\"t\",\"5241.00N\",\"00230.00W\"\r\n";
    setFile(bytes);
    load();
    EXPECT_EQ(store->count(), ObjectStore::capacity);
    EXPECT_TRUE(store->isFull());
    EXPECT_EQ(store->at(2000).name, "N2000");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("N2001, N2002"))) << warnings[0].toStdString();
    EXPECT_FALSE(warnings[0].contains(QStringLiteral("N2000"))) << warnings[0].toStdString();
}

TEST_F(Store, UnreadableFileIsReportedAndNeverOverwritten)
{
    setFile("\"A\",\"t\",\"1\",\"2\"\r\n");
    ASSERT_TRUE(guidepost::test::makeUnreadable(obj()));
    QString error;
    // Called directly and not through load(), which asserts success.
    EXPECT_FALSE(store->loadObjects(dirs.appDir(), &error, &warnings));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(store->count(), 0);
    EXPECT_TRUE(store->saveBlocked());

    add(QStringLiteral("NEW"));
    EXPECT_FALSE(store->saveObjects(dirs.appDir()));
    // The file is still a symbolic link or still has no permissions, so the refused save has not
    // put a new file in its place.
    EXPECT_TRUE(QFileInfo(obj()).isSymLink() || QFileInfo(obj()).permissions() == 0);
    EXPECT_EQ(store->count(), 1); // the change stays in the store
}

TEST_F(Store, FailedSaveLeavesTheFileAsItWas)
{
    setFile("\"A\",\"t\",\"1\",\"2\"\r\n");
    load();
    add(QStringLiteral("NEW"));
    QString error;
    {
        // The inner block confines the limit to the save; the checks after it run without one.
        const guidepost::test::FileSizeLimit full;
        EXPECT_FALSE(store->saveObjects(dirs.appDir(), &error));
    }
    EXPECT_TRUE(error.contains(obj())) << error.toStdString();
    EXPECT_EQ(file(), "\"A\",\"t\",\"1\",\"2\"\r\n");
    // Hidden files are listed too, so a temporary file left behind by the failed save would be
    // noticed.
    EXPECT_EQ(QDir(dirs.appDir()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"guidepost.obj"});
}

TEST_F(Store, GetBeaconItemCopiesTheSixFieldsInItsOrder)
{
    add(QStringLiteral("BANK"));
    store->add({QStringLiteral("SHOP"), QStringLiteral("text"), QStringLiteral("5230.00N"),
                QStringLiteral("00230.00W"), 52.5, -2.5});
    QString name, text, lat, lon;
    double dlat = 0, dlon = 0;
    // The decimals come before the position texts here, while InfoObject has the texts first. Two
    // doubles and two strings each sit side by side, so swapped arguments would compile; the
    // distinct values catch that.
    store->getBeaconItem(name, text, dlat, dlon, lat, lon, 1);
    EXPECT_EQ(name, "SHOP");
    EXPECT_EQ(text, "text");
    EXPECT_EQ(dlat, 52.5);
    EXPECT_EQ(dlon, -2.5);
    EXPECT_EQ(lat, "5230.00N");
    EXPECT_EQ(lon, "00230.00W");
    EXPECT_EQ(store->getBcount(), 2);

    // An index outside the array is passed over instead of reading past it.
    name = QStringLiteral("kept");
    // The capacity is 2001, so 2001 is the first index past the end and -1 the last before the
    // start. Both must leave the output arguments alone.
    store->getBeaconItem(name, text, dlat, dlon, lat, lon, -1);
    store->getBeaconItem(name, text, dlat, dlon, lat, lon, 2001);
    EXPECT_EQ(name, "kept");
}

// Every way of changing the store emitted once, from the store itself; an
// edit it refuses changes nothing and emitted nothing.
struct EditCase
{
    const char *what;
    // A function and not a value, so that each case can also check what its edit returns.
    std::function<void(ObjectStore &)> edit;
    QStringList namesAfter; // from a store of A, B, C
    int emitted; // 1 for a change, 0 for a refusal
};

class StoreEdits : public ::testing::TestWithParam<EditCase>
{
};

InfoObject named(const char *name)
{
    return {QString::fromLatin1(name),
            QStringLiteral("text"),
            QStringLiteral("5241.00N"),
            QStringLiteral("00230.00W"),
            52.68,
            -2.5};
}

QStringList namesOf(const ObjectStore &store)
{
    QStringList names;
    for (int i = 0; i < store.count(); ++i)
        names << store.at(i).name;
    return names;
}

TEST_P(StoreEdits, SignalOnceOrRefuseAndStayQuiet)
{
    const EditCase c = GetParam();
    auto store = std::make_unique<ObjectStore>();
    // Filled before the signal is connected and the generation is read, so that the starting
    // entries count as no change.
    store->replaceAll({named("A"), named("B"), named("C")});
    int emitted = 0;
    QObject::connect(store.get(), &ObjectStore::changed, [&emitted] { ++emitted; });

    const quint64 generation = store->generation();
    c.edit(*store);
    EXPECT_EQ(namesOf(*store), c.namesAfter);
    EXPECT_EQ(emitted, c.emitted);
    // What readers keep of the entries is read again exactly when they changed.
    EXPECT_EQ(store->generation() != generation, c.emitted == 1);
}

// An edit signals once however many entries it touches: importing two gives one signal. An edit
// that alters nothing gives none, even when it is allowed, as with an empty import or the sort of
// a sorted store.
INSTANTIATE_TEST_SUITE_P(
    Owner, StoreEdits,
    ::testing::Values(
        EditCase{
            "add", [](ObjectStore &s) { EXPECT_TRUE(s.add(named("D"))); }, {"A", "B", "C", "D"}, 1},
        EditCase{"replace",
                 [](ObjectStore &s) { EXPECT_TRUE(s.replace(1, named("X"))); },
                 {"A", "X", "C"},
                 1},
        EditCase{"replace past the end",
                 [](ObjectStore &s) { EXPECT_FALSE(s.replace(3, named("X"))); },
                 {"A", "B", "C"},
                 0},
        EditCase{"remove", [](ObjectStore &s) { EXPECT_TRUE(s.remove(0)); }, {"B", "C"}, 1},
        EditCase{
            "remove the last", [](ObjectStore &s) { EXPECT_TRUE(s.remove(2)); }, {"A", "B"}, 1},
        EditCase{"remove outside",
                 [](ObjectStore &s) { EXPECT_FALSE(s.remove(-1)); },
                 {"A", "B", "C"},
                 0},
        EditCase{"import",
                 [](ObjectStore &s) {
                     EXPECT_EQ(s.import({named("D"), named("E")}), 2);
                 },
                 {"A", "B", "C", "D", "E"},
                 1},
        EditCase{"import nothing",
                 [](ObjectStore &s) { EXPECT_EQ(s.import({}), 0); },
                 {"A", "B", "C"},
                 0},
        EditCase{"replace all", [](ObjectStore &s) { s.replaceAll({named("Z")}); }, {"Z"}, 1},
        EditCase{"clear", [](ObjectStore &s) { s.clear(); }, {}, 1},
        EditCase{
            "sort of a sorted store", [](ObjectStore &s) { s.sortObjects(); }, {"A", "B", "C"}, 0},
        EditCase{"read",
                 [](ObjectStore &s) {
                     s.readObjects("\"Q\",\"t\",\"1\",\"2\"\r\n", QStringLiteral("test"));
                 },
                 {"Q"},
                 1}),
    [](const auto &param) {
        std::string n = param.param.what;
        // std::isalnum is undefined for negative values, which a plain char can have, hence the
        // cast.
        for (char &ch : n)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// C, A, B needs at least two exchanges to become A, B, C, so the signal must belong to the whole
// sort and not to each exchange.
TEST(StoreSignals, SortThatMovesEntriesSignalsOnce)
{
    auto store = std::make_unique<ObjectStore>();
    store->replaceAll({named("C"), named("A"), named("B")});
    int emitted = 0;
    QObject::connect(store.get(), &ObjectStore::changed, [&emitted] { ++emitted; });
    store->sortObjects();
    EXPECT_EQ(namesOf(*store), QStringList({"A", "B", "C"}));
    EXPECT_EQ(emitted, 1);
}

TEST(StoreFull, AddAndImportStopAtTheCapacity)
{
    auto store = std::make_unique<ObjectStore>();
    // replaceAll keeps what fits and drops the five entries beyond the capacity.
    store->replaceAll(QList<InfoObject>(ObjectStore::capacity + 5));
    EXPECT_EQ(store->count(), ObjectStore::capacity);
    int emitted = 0;
    QObject::connect(store.get(), &ObjectStore::changed, [&emitted] { ++emitted; });
    EXPECT_FALSE(store->add(named("X")));
    EXPECT_EQ(store->import({named("X")}), 0);
    EXPECT_EQ(emitted, 0);

    store->remove(0);
    // One free place takes X and leaves Y out, and the return value says how many went in. The
    // removal and this partial import make the two signals counted below; the refused calls before
    // them made none.
    EXPECT_EQ(store->import({named("X"), named("Y")}), 1);
    EXPECT_EQ(store->at(ObjectStore::capacity - 1).name, "X");
    EXPECT_EQ(emitted, 2);
}

} // namespace
