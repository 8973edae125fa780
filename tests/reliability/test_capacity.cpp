// The store at its limit of 2001 objects along every path: the file read,
// sorted and written, "?INFO" and a query for the last object, the editor's
// write-back, the overlay export and its import, and the messages where an
// import would go past the limit.

#include "objects/objectseditor.h"
#include "overlay/overlay.h"
#include "service/infoservice.h"
#include "support/recordinghost.h"
#include "support/testdirs.h"

#include <QSet>

#include <gtest/gtest.h>
#include <memory>

using namespace guidepost;
using guidepost::test::TestDirs;

namespace {

// Distinct names without trailing digits, so that each is a command of its
// own: AAA, AAB, ... in descending order to give the sort work.
QString nameFor(int i)
{
    const int n = ObjectStore::capacity - 1 - i;
    QString s;
    for (int d = 0; d < 3; ++d)
        s.prepend(QLatin1Char(char('A' + (n / (d == 0 ? 1 : d == 1 ? 26 : 676)) % 26)));
    return s;
}

std::unique_ptr<ObjectStore> fullStore()
{
    auto store = std::make_unique<ObjectStore>();
    QList<InfoObject> entries(ObjectStore::capacity);
    for (int i = 0; i < ObjectStore::capacity; ++i) {
        InfoObject &o = entries[i];
        o.name = nameFor(i);
        o.text = QStringLiteral("Info %1").arg(i);
        o.latText = QStringLiteral("5241.00N");
        o.lonText = QStringLiteral("00230.00W");
    }
    store->replaceAll(entries);
    return store;
}

struct Service
{
    Settings settings;
    test::RecordingHost host;
    HostObjects objects;
    std::unique_ptr<InfoService> service;

    explicit Service(ObjectStore &store)
    {
        settings.CALLSIGN = QStringLiteral("DL0GP");
        objects.mUIV = host.newAddOn();
        objects.mUivMap = objects.mUIV->GetMap();
        objects.mUivPlot = host.newAddOn();
        objects.mUivObject = host.newObject();
        service = std::make_unique<InfoService>(settings, store, objects);
    }
    void ask(const QString &text)
    {
        QString call = QStringLiteral("DL1ABC"), eff = QStringLiteral("WIDE1-1"),
                ret = QStringLiteral("WIDE1-1"), type = QStringLiteral("A"), msg = text;
        qint16 port = 1;
        bool done = false;
        service->mUIV_NotifyRemoteCommand(call, eff, ret, port, type, msg, done);
    }
};

} // namespace

TEST(Capacity, FileOf2001IsReadSortedAndWrittenWhole)
{
    TestDirs dirs;
    auto store = fullStore();
    ASSERT_TRUE(store->saveObjects(dirs.appDir()));
    auto loaded = std::make_unique<ObjectStore>();
    QStringList warnings;
    ASSERT_TRUE(loaded->loadObjects(dirs.appDir(), nullptr, &warnings));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_EQ(loaded->count(), ObjectStore::capacity);
    loaded->sortObjects();
    for (int i = 1; i < ObjectStore::capacity; ++i)
        ASSERT_LT(loaded->at(i - 1).name, loaded->at(i).name);
    EXPECT_EQ(loaded->at(0).name, nameFor(ObjectStore::capacity - 1));
    // Sorted and written again: the same 2001 lines in a new order.
    ASSERT_TRUE(loaded->saveObjects(dirs.appDir()));
    EXPECT_EQ(TestDirs::read(dirs.appDir() + QStringLiteral("/guidepost.obj")).count("\r\n"),
              ObjectStore::capacity);
}

TEST(Capacity, InfoListsAll2001AndTheLastIsAnswered)
{
    auto store = fullStore();
    Service s(*store);
    s.ask(QStringLiteral("?INFO"));
    QStringList listed;
    for (const test::SentMessage &m : std::as_const(s.host.messages)) {
        EXPECT_LE(m.text.size(), 67) << m.text.toStdString(); // one APRS message each
        for (const QString &word : m.text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (word.startsWith(QLatin1Char('?')))
                listed << word.mid(1);
    }
    EXPECT_EQ(listed.size(), ObjectStore::capacity);
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), ObjectStore::capacity);

    s.host.clear();
    s.ask(QLatin1Char('?') + store->at(ObjectStore::capacity - 1).name);
    ASSERT_EQ(s.host.messages.size(), 1);
    EXPECT_EQ(s.host.messages.at(0).text, QStringLiteral("Info 2000"));
    EXPECT_EQ(s.host.plots.size(), 1);
}

TEST(Capacity, EditorWritesBack2001AndDeletionsFreePlaces)
{
    auto store = fullStore();
    auto editor = std::make_unique<ObjectsEditor>();
    editor->open(*store);
    ASSERT_EQ(editor->editCount(), ObjectStore::capacity);
    ASSERT_EQ(editor->lines().size(), ObjectStore::capacity);
    editor->deleteLine(ObjectStore::capacity - 1);
    editor->deleteLine(0);
    editor->writeBack(*store);
    EXPECT_EQ(store->count(), ObjectStore::capacity - 2);
    EXPECT_EQ(store->at(0).name, nameFor(1));

    // Reopened, nothing marked: all of it comes back, in the same order.
    auto again = fullStore();
    editor->open(*again);
    editor->writeBack(*again);
    EXPECT_EQ(again->count(), ObjectStore::capacity);
    EXPECT_EQ(again->objectFileBytes(), fullStore()->objectFileBytes());
}

TEST(Capacity, ExportOf2001ImportsWholeAndStopsWhenFull)
{
    auto store = fullStore();
    const QByteArray exported = overlayFileBytes(*store);
    EXPECT_EQ(exported.count("\r\n"), 1 + 2 * ObjectStore::capacity);

    auto empty = std::make_unique<ObjectStore>();
    const ImportResult all = importOverlayBytes(*empty, exported, QStringLiteral("all.pos"));
    EXPECT_TRUE(all.complete) << all.message.toStdString();
    EXPECT_EQ(all.imported, ObjectStore::capacity);
    EXPECT_EQ(empty->count(), ObjectStore::capacity);

    // One object already there under another name: the last one of the
    // file finds no place, and the operator is told where it stopped.
    auto one = std::make_unique<ObjectStore>();
    one->add({QStringLiteral("OWN"), {}, {}, {}, 0, 0});
    const ImportResult r = importOverlayBytes(*one, exported, QStringLiteral("all.pos"));
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.imported, ObjectStore::capacity - 1);
    EXPECT_EQ(one->count(), ObjectStore::capacity);
    EXPECT_TRUE(r.message.contains(QLatin1String("full"))) << r.message.toStdString();
    EXPECT_TRUE(
        r.message.contains(QStringLiteral("line %1").arg(1 + 2 * (ObjectStore::capacity - 1) + 1)))
        << r.message.toStdString();
    EXPECT_TRUE(r.message.endsWith(QStringLiteral("2000 New Objects Imported")))
        << r.message.toStdString();
}
