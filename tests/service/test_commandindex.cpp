// The names a query is matched against are kept from the store's last
// change: every kind of change shows in the next answer, and the entries
// found are those a comparison with each entry in turn finds.

#include "objects/objectstore.h"
#include "service/airtext.h"
#include "service/commandindex.h"
#include "servicefixture.h"
#include "support/qtprinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

InfoObject entry(const QString &name, const QString &text)
{
    return {name, text, QStringLiteral("5241.00N"), QStringLiteral("00230.00W"), 52.68, -2.5};
}

// The texts each query is answered with, one list per query, asked in turn.
QList<QStringList> answers(ServiceFixture &f, const QStringList &queries)
{
    QList<QStringList> out;
    for (const QString &q : queries) {
        f.rec.clear();
        f.ask(q);
        out << f.sentTexts();
    }
    return out;
}

} // namespace

TEST(CommandIndex, QueriesFollowEveryChangeOfTheStore)
{
    ServiceFixture f;
    const QStringList queries = {QStringLiteral("?MILL"), QStringLiteral("?MUHLE"),
                                 QStringLiteral("?BA"), QStringLiteral("?INFO")};
    using Texts = QList<QStringList>;
    EXPECT_EQ(answers(f, queries), Texts({{}, {}, {}, {}}));

    f.store.add(entry(QStringLiteral("MILL"), QStringLiteral("mill")));
    EXPECT_EQ(answers(f, queries), Texts({{"mill"}, {}, {}, {" ?MILL  ."}}));

    // An edit that gives the entry a name with other letters: it answers to
    // its form on the air, and no longer to the old name.
    f.store.replace(0, entry(QStringLiteral("MÜHLE"), QStringLiteral("watermill")));
    EXPECT_EQ(answers(f, queries), Texts({{}, {"watermill"}, {}, {" ?MUHLE  ."}}));

    f.store.import({entry(QStringLiteral("BANK"), QStringLiteral("bank")),
                    entry(QStringLiteral("BAKERY"), QStringLiteral("bakery"))});
    EXPECT_EQ(answers(f, {QStringLiteral("?BA")}), Texts({{"bank", "bakery"}}));

    // Sorted, the same entries answer in their new order.
    f.store.sortObjects();
    EXPECT_EQ(answers(f, {QStringLiteral("?BA")}), Texts({{"bakery", "bank"}}));

    f.store.remove(0);
    EXPECT_EQ(answers(f, {QStringLiteral("?BA"), QStringLiteral("?BANK")}),
              Texts({{"bank"}, {"bank"}}));

    // A change nobody heard of (the store's signals blocked) shows as well.
    f.store.blockSignals(true);
    f.store.add(entry(QString(), QStringLiteral("nameless")));
    f.store.blockSignals(false);
    EXPECT_EQ(answers(f, {QStringLiteral("?INFO")}), Texts({{"nameless"}}));

    // Read again: from bytes, from another store, from the program folder.
    f.store.readObjects("\"MILL\",\"read\",\"5241.00N\",\"00230.00W\"\r\n", QStringLiteral("test"));
    EXPECT_EQ(answers(f, queries), Texts({{"read"}, {}, {}, {" ?MILL  ."}}));

    ObjectStore reread;
    reread.replaceAll({entry(QStringLiteral("BAR"), QStringLiteral("bar"))});
    f.store.takeOver(reread);
    EXPECT_EQ(answers(f, queries), Texts({{}, {}, {"bar"}, {" ?BAR  ."}}));

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("guidepost.obj")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\"M\xc3\x9cHLE\",\"loaded\",\"5241.00N\",\"00230.00W\"\r\n");
    file.close();
    ASSERT_TRUE(f.store.loadObjects(dir.path()));
    EXPECT_EQ(answers(f, queries), Texts({{}, {"loaded"}, {}, {" ?MUHLE  ."}}));

    f.store.clear();
    EXPECT_EQ(answers(f, queries), Texts({{}, {}, {}, {}}));
}

// The object's comment, kept from its first object on, follows each edit of
// its text.
TEST(CommandIndex, ObjectCommentsFollowTheirTexts)
{
    ServiceFixture f;
    auto comments = [&f](const QString &query) {
        f.rec.clear();
        f.ask(query);
        QStringList out;
        for (const Plot &p : f.rec.plots)
            out << p.record.comment;
        return out;
    };
    f.store.add(entry(QStringLiteral("TOWER"), QStringLiteral("123/045 Open")));
    f.store.add(entry(QStringLiteral("TOWN"), QStringLiteral("Town hall")));
    for (int twice = 0; twice < 2; ++twice)
        EXPECT_EQ(comments(QStringLiteral("?TOW")), QStringList({" 123/045 Open", "Town hall"}));

    f.store.replace(0, entry(QStringLiteral("TOWER"), QStringLiteral("Viewpoint")));
    f.store.replace(1, entry(QStringLiteral("TOWN"), QStringLiteral("Mon/Fri 9-17")));
    EXPECT_EQ(comments(QStringLiteral("?TOW")), QStringList({"Viewpoint", " Mon/Fri 9-17"}));

    // Removed, the next entry takes the place and its own comment.
    f.store.remove(0);
    EXPECT_EQ(comments(QStringLiteral("?TOW")), QStringList({" Mon/Fri 9-17"}));
}

// Every entry whose name, or form on the air for a name with other letters,
// begins with what is asked; an empty one (name or form) answers "INFO".
TEST(CommandIndex, FindsWhatComparingEachEntryInTurnFinds)
{
    const QStringList names = {
        QStringLiteral("SHOP"),      QStringLiteral("SHOP1"),     QStringLiteral("SHO"),
        QStringLiteral("SHOPPING1"), QStringLiteral("SHOP"),      QString(),
        QStringLiteral("shop"),      QStringLiteral("MÜHLE"),     QStringLiteral("MUHLE"),
        QStringLiteral("CAFÉ1"),     QStringLiteral("ÄRGER"),     QStringLiteral("日本"),
        QStringLiteral("🙂"),      QStringLiteral("A"),         QStringLiteral("ZZZ"),
        QStringLiteral("STRAßE"),    QStringLiteral("INFOTAFEL"), QString(40, u'L'),
        QStringLiteral("\uFFFF"),    QStringLiteral("Z\uFFFFZ")};
    ASSERT_TRUE(airObjectName(QStringLiteral("🙂")).isEmpty());
    ObjectStore store;
    QList<InfoObject> entries;
    for (const QString &n : names)
        entries << entry(n, n);
    store.replaceAll(entries);
    CommandIndex index;
    index.rebuild(store);

    auto each = [&](const QString &asked) {
        CommandIndex::Found out;
        for (int i = 0; i < store.count(); ++i) {
            const QString &name = store.at(i).name;
            auto answers = [&](const QString &n) {
                return n.isEmpty() ? asked == QLatin1StringView("INFO")
                                   : !asked.isEmpty() && n.startsWith(asked);
            };
            if (answers(name) || (!isPrintableAscii(name) && answers(airObjectName(name))))
                out.append(qint16(i));
        }
        return out;
    };

    QStringList asked = {QString(),
                         QStringLiteral("INFO"),
                         QStringLiteral("INF"),
                         QStringLiteral("ZZZZ"),
                         QStringLiteral("\uFFFF\uFFFF"),
                         QStringLiteral("0"),
                         QStringLiteral("~")};
    for (const QString &n : names)
        for (const QString &form : {n, airObjectName(n)})
            for (qsizetype k = 1; k <= form.size() + 1; ++k)
                asked << form.left(k) << form.left(k) + QLatin1Char('!');
    for (const QString &a : asked) {
        CommandIndex::Found found;
        index.find(a, found);
        EXPECT_EQ(found, each(a)) << a.toStdString();
    }
}
