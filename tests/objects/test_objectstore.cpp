#include "map/positions.h"
#include "objects/objectstore.h"
#include "support/testdirs.h"
#include "support/unreadable.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace guidepost;
using guidepost::test::TestDirs;

namespace {

class Store : public ::testing::Test
{
protected:
    QString obj() const { return dirs.appDir() + QStringLiteral("/guidepost.obj"); }
    void setFile(const QByteArray &bytes) const { TestDirs::write(obj(), bytes); }
    QByteArray file() const { return TestDirs::read(obj()); }
    void load()
    {
        warnings.clear();
        const FileResult r = store->loadObjects(dirs.appDir(), &warnings);
        ASSERT_TRUE(r) << r.error.toStdString();
    }
    void save()
    {
        const FileResult r = store->saveObjects(dirs.appDir());
        ASSERT_TRUE(r) << r.error.toStdString();
    }
    QStringList names() const
    {
        QStringList n;
        for (int i = 0; i < store->objectCount; ++i)
            n << store->objects[i].name;
        return n;
    }
    void add(const QString &name, const QString &text = QString())
    {
        store->setBeaconItem(name, text, 0, 0, QStringLiteral("0000.00N"),
                             QStringLiteral("00000.00W"), store->objectCount);
        store->setBcount(store->objectCount + 1);
    }

    TestDirs dirs;
    std::unique_ptr<ObjectStore> store = std::make_unique<ObjectStore>(); // 2001 entries
    QStringList warnings;
};

TEST_F(Store, ShopBankCafeLoadSortedAndSaveBackIntact)
{
    const QByteArray fixture = TestDirs::read(QStringLiteral(GP_TEST_DATA "/objects/guidepost.obj"));
    ASSERT_FALSE(fixture.isEmpty());
    setFile(fixture);
    load();
    store->sortObjects();
    EXPECT_TRUE(warnings.isEmpty());
    ASSERT_EQ(names(), QStringList({"BANK", "CAFE", "SHOP"}));
    EXPECT_EQ(store->objects[0].text, "Cash \"24/7\" at the corner");
    EXPECT_EQ(store->objects[1].text, "Open 9,00 to 17,00");
    const InfoObject &shop = store->objects[2];
    EXPECT_EQ(shop.text, "The Local Shop");
    EXPECT_EQ(shop.latText, "5241.00N");
    EXPECT_EQ(shop.lonText, "00230.00W");
    EXPECT_EQ(shop.decimalLat, convertAPRStoDecimal(QStringLiteral("5241.00N"), true));
    EXPECT_EQ(shop.decimalLon, convertAPRStoDecimal(QStringLiteral("00230.00W"), false));

    save();
    EXPECT_EQ(file(), QByteArray("\"BANK\",\"Cash \"\"24/7\"\" at the corner\",\"5241.30N\",\"00229.50W\"\r\n"
                                 "\"CAFE\",\"Open 9,00 to 17,00\",\"5240.99N\",\"00230.12W\"\r\n"
                                 "\"SHOP\",\"The Local Shop\",\"5241.00N\",\"00230.00W\"\r\n"));
    ObjectStore &before = *store;
    auto again = std::make_unique<ObjectStore>();
    ASSERT_TRUE(again->loadObjects(dirs.appDir()));
    ASSERT_EQ(again->objectCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again->objects[i].name, before.objects[i].name);
        EXPECT_EQ(again->objects[i].text, before.objects[i].text);
        EXPECT_EQ(again->objects[i].latText, before.objects[i].latText);
        EXPECT_EQ(again->objects[i].lonText, before.objects[i].lonText);
    }
}

TEST_F(Store, QuotesAnywhereInAFieldReadBackIntact)
{
    const QStringList tricky = {"\"", "\"\"", "\"START", "END\"", "a \",\" b", "x\",\"y\",\"z"};
    for (const QString &t : tricky)
        add(t, t);
    save();
    load();
    ASSERT_EQ(store->objectCount, tricky.size());
    for (int i = 0; i < tricky.size(); ++i) {
        EXPECT_EQ(store->objects[i].name, tricky[i]);
        EXPECT_EQ(store->objects[i].text, tricky[i]);
        EXPECT_EQ(store->objects[i].latText, "0000.00N");
    }
}

TEST_F(Store, MissingFileGivesAnEmptyStoreAndNoFile)
{
    add(QStringLiteral("OLD"));
    load();
    EXPECT_EQ(store->objectCount, 0);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(QFile::exists(obj()));
    EXPECT_FALSE(store->saveBlocked());

    save(); // an empty store gives an empty file
    EXPECT_TRUE(QFile::exists(obj()));
    EXPECT_EQ(QFileInfo(obj()).size(), 0);
    load();
    EXPECT_EQ(store->objectCount, 0);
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
    EXPECT_EQ(TestDirs::read(upper),
              "\"SHOP\",\"The Local Shop\",\"5241.00N\",\"00230.00W\"\r\n"
              "\"AAA\",\"new\",\"0000.00N\",\"00000.00W\"\r\n");
    EXPECT_EQ(QDir(dirs.appDir()).entryList(QDir::Files), QStringList({"GUIDEPOST.OBJ"}));
}

struct ParseCase
{
    const char *file;
    std::vector<const char *> fields; // the four fields of each entry, in order (Latin-1)
};

class Reading : public Store, public ::testing::WithParamInterface<ParseCase>
{};

TEST_P(Reading, TakesFieldsFourToAnEntry)
{
    setFile(GetParam().file);
    load();
    QStringList got;
    for (int i = 0; i < store->objectCount; ++i) {
        const InfoObject &o = store->objects[i];
        got << o.name << o.text << o.latText << o.lonText;
    }
    QStringList expected;
    for (const char *f : GetParam().fields)
        expected << QString::fromLatin1(f);
    EXPECT_EQ(got, expected) << GetParam().file;
}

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
    ASSERT_EQ(store->objectCount, 3);
    QFile::remove(obj());
    save();
    EXPECT_EQ(file(), bytes);
}

TEST_F(Store, ExchangeSortGivesThePartsOrder)
{
    for (const char *n : {"ZOO", "bank", "SHOP1", "SHOP", "BANK"})
        add(QString::fromLatin1(n));
    store->sortObjects();
    EXPECT_EQ(names(), QStringList({"BANK", "SHOP", "SHOP1", "ZOO", "bank"}));
    store->setBcount(0);

    // Equal names: the exchanges with other entries reorder them.
    add(QStringLiteral("B"), QStringLiteral("first"));
    add(QStringLiteral("B"), QStringLiteral("second"));
    add(QStringLiteral("A"), QStringLiteral("third"));
    store->sortObjects();
    ASSERT_EQ(names(), QStringList({"A", "B", "B"}));
    EXPECT_EQ(store->objects[1].text, "second");
    EXPECT_EQ(store->objects[2].text, "first");
}

TEST_F(Store, ShortLastEntryIsKeptAndReported)
{
    setFile("\"A\",\"t\",\"1\",\"2\"\r\n\"B\",\"half\"\r\n");
    load();
    ASSERT_EQ(store->objectCount, 2);
    EXPECT_EQ(store->objects[1].name, "B");
    EXPECT_EQ(store->objects[1].text, "half");
    EXPECT_EQ(store->objects[1].latText, "");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("\"B\""))) << warnings[0].toStdString();
}

TEST_F(Store, EntriesBeyondCapacityAreNamedInAWarning)
{
    QByteArray bytes;
    for (int i = 0; i < ObjectStore::capacity + 2; ++i)
        bytes += "\"N" + QByteArray::number(i) + "\",\"t\",\"5241.00N\",\"00230.00W\"\r\n";
    setFile(bytes);
    load();
    EXPECT_EQ(store->objectCount, ObjectStore::capacity);
    EXPECT_TRUE(store->isFull());
    EXPECT_EQ(store->objects[2000].name, "N2000");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("N2001, N2002"))) << warnings[0].toStdString();
    EXPECT_FALSE(warnings[0].contains(QStringLiteral("N2000"))) << warnings[0].toStdString();
}

TEST_F(Store, UnreadableFileIsReportedAndNeverOverwritten)
{
    setFile("\"A\",\"t\",\"1\",\"2\"\r\n");
    ASSERT_TRUE(guidepost::test::makeUnreadable(obj()));
    const FileResult r = store->loadObjects(dirs.appDir(), &warnings);
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(store->objectCount, 0);
    EXPECT_TRUE(store->saveBlocked());

    add(QStringLiteral("NEW"));
    EXPECT_FALSE(store->saveObjects(dirs.appDir()));
    EXPECT_TRUE(QFileInfo(obj()).isSymLink() || QFileInfo(obj()).permissions() == 0);
    EXPECT_EQ(store->objectCount, 1); // the change stays in the store
}

TEST_F(Store, FailedSaveLeavesTheFileAsItWas)
{
    setFile("\"A\",\"t\",\"1\",\"2\"\r\n");
    load();
    add(QStringLiteral("NEW"));
    ASSERT_TRUE(QDir(dirs.appDir()).mkdir(QStringLiteral("guidepost.obj.tmp")));
    EXPECT_FALSE(store->saveObjects(dirs.appDir()));
    EXPECT_EQ(file(), "\"A\",\"t\",\"1\",\"2\"\r\n");
}

TEST_F(Store, AccessorsCopyTheSixFieldsAndLeaveTheCountAlone)
{
    store->setBeaconItem(QStringLiteral("SHOP"), QStringLiteral("text"), 52.5, -2.5,
                         QStringLiteral("5230.00N"), QStringLiteral("00230.00W"), 2000);
    EXPECT_EQ(store->getBcount(), 0);
    QString name, text, lat, lon;
    double dlat = 0, dlon = 0;
    store->getBeaconItem(name, text, dlat, dlon, lat, lon, 2000);
    EXPECT_EQ(name, "SHOP");
    EXPECT_EQ(text, "text");
    EXPECT_EQ(dlat, 52.5);
    EXPECT_EQ(dlon, -2.5);
    EXPECT_EQ(lat, "5230.00N");
    EXPECT_EQ(lon, "00230.00W");
    store->setBcount(5);
    EXPECT_EQ(store->getBcount(), 5);

    // An index outside the array is passed over instead of writing past it.
    store->setBeaconItem(QStringLiteral("X"), {}, 0, 0, {}, {}, 2001);
    name = QStringLiteral("kept");
    store->getBeaconItem(name, text, dlat, dlon, lat, lon, -1);
    EXPECT_EQ(name, "kept");
}

} // namespace
