// The station's map (size, handover, change events, the embedded default)
// and the host side of a map refresh against a recording map.

#include "map/calibration.h"
#include "station/station.h"
#include "station/stationmap.h"
#include "support/qtprinters.h"
#include "support/recordinghost.h"
#include "support/testdirs.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>
#include <ostream>

using namespace guidepost;
using guidepost::test::RecordingMap;
using guidepost::test::TestDirs;

namespace {

// Pretends every file whose first line is "WxH" is an image of that size.
class FakeBackend : public MapImageBackend
{
public:
    // A file that cannot be opened, or whose first line does not split into two parts at an x,
    // gives the default QSize, which is invalid; loadImage relies on that to report an error.
    // "garbage" holds no x and fails this way.
    QSize imageSize(const QString &path) override
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> wh = f.readLine().trimmed().split('x');
        if (wh.size() != 2)
            return {};
        return {wh[0].toInt(), wh[1].toInt()};
    }
    // The error pointer is written without a null check, so a caller has to pass a real one. The
    // returned QVariant holds just the QSize, which the tests compare through toSize().
    QVariant loadImage(const QString &path, QString *error) override
    {
        ++loads;
        const QSize s = imageSize(path);
        if (!s.isValid()) {
            *error = QStringLiteral("not an image");
            return {};
        }
        return QVariant(s);
    }
    // Counts calls to loadImage, failed ones included, so a test can tell a fresh decode from a
    // kept image.
    int loads = 0;
};

class StationMapTest : public ::testing::Test
{
protected:
    // The installed backend is shared by the whole process, so TearDown takes it out again;
    // otherwise a later test would run with this one. The fixture keeps its own pointer to read
    // the load count.
    void SetUp() override { installMapImageBackend(backend); }
    void TearDown() override { installMapImageBackend(nullptr); }

    QString mapPath(const char *name = "chart.png") const
    {
        return dirs.hostDir() + QString::fromLatin1(name);
    }

    // The call needs the out parameters, but they are dropped here. The return value says whether
    // the copy worked, and the tests fetch the picture from handedOverImage().
    static bool copy(StationMap &map)
    {
        qint32 l = 0, t = 0, w = 0, h = 0, a = 0, b = 0, c = 0;
        QString text;
        return map.CopyMapToClipboard(l, t, w, h, text, a, b, c);
    }

    TestDirs dirs;
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
};

TEST_F(StationMapTest, SizeNameAndHandover)
{
    TestDirs::write(mapPath(), "1000x800\n");
    StationMap map;
    map.setMapFile(mapPath());
    EXPECT_EQ(map.MapWidth(), 1000);
    EXPECT_EQ(map.MapHeight(), 800);
    EXPECT_EQ(map.MapFileName(), mapPath());

    ASSERT_TRUE(copy(map));
    EXPECT_EQ(map.handedOverImage().toSize(), QSize(1000, 800));
    // Releasing clears the handover, but the decoded image stays with the map, so the second copy
    // succeeds with the load count still at 1.
    map.releaseHandover();
    EXPECT_TRUE(map.handedOverImage().isNull());

    // An unchanged file is not decoded again.
    ASSERT_TRUE(copy(map));
    EXPECT_EQ(backend->loads, 1);
}

TEST_F(StationMapTest, LargeMapKeepsItsFullSize)
{
    TestDirs::write(mapPath(), "40000x30000\n");
    StationMap map;
    map.setMapFile(mapPath());
    EXPECT_EQ(map.MapWidth(), 32767); // the 16-bit view saturates
    EXPECT_EQ(map.mapWidth32(), 40000);
    EXPECT_EQ(map.mapHeight32(), 30000);
}

TEST_F(StationMapTest, FailuresHandNothingOver)
{
    StationMap map;
    EXPECT_FALSE(copy(map)); // no map at all
    TestDirs::write(mapPath(), "garbage\n");
    map.setMapFile(mapPath());
    // An unreadable image reports width 0, not the -1 of an invalid QSize.
    EXPECT_EQ(map.MapWidth(), 0);
    EXPECT_FALSE(copy(map));
    EXPECT_TRUE(map.handedOverImage().isNull());
    EXPECT_FALSE(map.lastError().isEmpty());

    // Without an image backend (guidepostd) the map cannot be copied.
    TestDirs::write(mapPath("good.png"), "10x10\n");
    // Setting the file does not read its size yet. With the backend gone before the first read,
    // MapWidth gives 0 although the file itself is good.
    map.setMapFile(mapPath("good.png"));
    installMapImageBackend(nullptr);
    EXPECT_EQ(map.MapWidth(), 0);
    EXPECT_FALSE(copy(map));
}

TEST_F(StationMapTest, NewSettingRaisesMapHasChangedOnce)
{
    TestDirs::write(mapPath("a.png"), "10x10\n");
    TestDirs::write(mapPath("b.png"), "20x20\n");
    StationMap map;
    QSignalSpy changed(&map, &UivMap::MapHasChanged);
    map.setMapFile(mapPath("a.png"));
    map.setMapFile(mapPath("a.png"));
    EXPECT_EQ(changed.count(), 1);
    map.setMapFile(mapPath("b.png"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(map.MapWidth(), 20);
}

TEST_F(StationMapTest, ChangeToldFromOutsideIsReadAgainAndRaisedOnce)
{
    TestDirs::write(mapPath("a.png"), "10x10\n");
    StationMap map;
    map.setMapFile(mapPath("a.png"));
    EXPECT_EQ(map.MapWidth(), 10);
    // The spy is attached after setMapFile so that the signal of the new setting is not counted.
    QSignalSpy changed(&map, &UivMap::MapHasChanged);
    TestDirs::write(mapPath("a.png"), "30x30\n");
    // No event loop runs between this call and the check, so the one signal comes straight from
    // changed() and not from the file watch. The call also has to drop the known size, or MapWidth
    // would still give 10.
    map.changed();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(map.MapWidth(), 30) << "the size is read again";
}

TEST_F(StationMapTest, ChangedImageOrCalibrationRaisesMapHasChanged)
{
    TestDirs::write(mapPath(), "10x10\n");
    StationMap map;
    map.setMapFile(mapPath());
    // The copy reads the file and so starts the watch; without a read, the writes below would go
    // unnoticed.
    ASSERT_TRUE(copy(map));
    QSignalSpy changed(&map, &UivMap::MapHasChanged);

    // A newer image, written in place.
    TestDirs::write(mapPath(), "300x200\n");
    // wait() runs the event loop, which the file watch needs to deliver its news, and returns when
    // the signal comes or after 3000 ms.
    ASSERT_TRUE(changed.wait(3000));
    EXPECT_EQ(map.MapWidth(), 300);
    ASSERT_TRUE(copy(map));
    EXPECT_EQ(map.handedOverImage().toSize(), QSize(300, 200));

    // A calibration file appearing beside it.
    changed.clear();
    TestDirs::write(mapPath("chart.inf"), "52.00.00N,003.00.00W\r\n51.00.00N,001.00.00W\r\nT\r\n");
    ASSERT_TRUE(changed.wait(3000));

    // An unrelated file in the same folder is no change of the map.
    changed.clear();
    TestDirs::write(mapPath("other.txt"), "x");
    // Proving that no signal comes costs the full 600 ms, as nothing ends the wait early.
    EXPECT_FALSE(changed.wait(600));
}

namespace {
// File watches (inotify instances) this process holds.
int inotifyInstances()
{
    int n = 0;
    // Linux shows open descriptors here as links, and an inotify one has a target ending in that
    // word. QDir::System is needed because such links point at no real file and would otherwise be
    // left out.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        n += fd.symLinkTarget().endsWith(QStringLiteral("inotify"));
    return n;
}
} // namespace

// A map nobody has read is not watched (closing a watch makes the kernel
// wait); the first read starts the watch, and a change made before it is no
// change to report.
TEST_F(StationMapTest, WatchedFromTheFirstRead)
{
    TestDirs::write(mapPath(), "10x10\n");
    // Taken first, since the process may already hold other watches; the test compares against
    // this count, not against zero.
    const int before = inotifyInstances();
    StationMap map;
    QSignalSpy changed(&map, &UivMap::MapHasChanged);
    map.setMapFile(mapPath());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(inotifyInstances(), before);
    TestDirs::write(mapPath(), "30x20\n");
    EXPECT_FALSE(changed.wait(600));

    // This read finds the 30x20 written meanwhile and starts the watch, which adds exactly one
    // instance.
    EXPECT_EQ(map.MapWidth(), 30);
    EXPECT_EQ(inotifyInstances(), before + 1);
    changed.clear();
    TestDirs::write(mapPath(), "40x20\n");
    ASSERT_TRUE(changed.wait(3000));
    EXPECT_EQ(map.MapWidth(), 40);
}

// ------------------------------------------------------- the default map

// A build made with GUIDEPOST_WORLD_MAP=OFF has no default map to test.
#define SKIP_WITHOUT_WORLD_MAP()                                                                   \
    if (!GUIDEPOST_HAVE_WORLD_MAP)                                                                 \
    GTEST_SKIP() << "built without the world map (GUIDEPOST_WORLD_MAP=OFF)"

TEST(DefaultMap, CopiedIntoTheHostFolderWithItsCalibration)
{
    SKIP_WITHOUT_WORLD_MAP();
    TestDirs dirs;
    QString error;
    const QString path = defaultMapFile(dirs.hostDir(), &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    EXPECT_EQ(path, dirs.hostDir() + QStringLiteral("Maps/world.jpg"));
    const QByteArray jpeg = TestDirs::read(path);
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8\xFF")); // a JPEG
    EXPECT_GT(jpeg.size(), 100000);

    MapState m;
    ASSERT_TRUE(loadMapInfo(m, path));
    EXPECT_EQ(m.topLat, 90.0f);
    EXPECT_EQ(m.leftLon, -180.0f);
    EXPECT_EQ(m.bottomLat, -90.0f);
    EXPECT_EQ(m.rightLon, 180.0f);
    m.mapExtentX = 2048;
    m.mapExtentY = 1024;
    computeMapScale(m);
    // (-180 - 180) / 2048 = -0.17578125 and 180 / 1024 = 0.17578125 have exact binary forms, which
    // allows EXPECT_EQ here instead of EXPECT_FLOAT_EQ.
    EXPECT_EQ(m.lonPerUnit, -360.0f / 2048);
    EXPECT_EQ(m.latPerUnit, 180.0f / 1024);

    // The operator's own calibration is kept on later starts.
    TestDirs::write(dirs.hostDir() + QStringLiteral("Maps/world.inf"), "mine");
    // The second call returns the same path but leaves the existing world.inf alone, even though
    // "mine" is no usable calibration.
    EXPECT_EQ(defaultMapFile(dirs.hostDir()), path);
    EXPECT_EQ(TestDirs::read(dirs.hostDir() + QStringLiteral("Maps/world.inf")), "mine");
}

TEST(DefaultMap, UserDataFolderWhenNoHostFolderIsGiven)
{
    SKIP_WITHOUT_WORLD_MAP();
    TestDirs dirs;
    const QString path = defaultMapFile();
    EXPECT_EQ(path, dirs.dataHome() + QStringLiteral("/guidepost/Maps/world.jpg"));
    EXPECT_TRUE(QFile::exists(path));
}

TEST(DefaultMap, StationWithoutAMapSettingUsesIt)
{
    SKIP_WITHOUT_WORLD_MAP();
    TestDirs dirs;
    Station station;
    QString error;
    ASSERT_TRUE(station.open(dirs.hostDir(), {QStringLiteral("loopback")}, &error))
        << error.toStdString();
    ASSERT_NE(station.map(), nullptr);
    EXPECT_EQ(station.map()->MapFileName(), dirs.hostDir() + QStringLiteral("Maps/world.jpg"));
}

// ---------------------------------------- the host side of a map refresh

TEST(MapRefresh, FailedCopyEndsBeforeTheCalibration)
{
    RecordingMap host;
    host.width = 1000;
    host.height = 800;
    host.fileName = QStringLiteral(GP_TEST_DATA "/map/town.bmp");
    host.copyResult = false;
    const MapGrab g = takeMapFromHost(host);
    EXPECT_FALSE(g.copied);
    // The extent is filled in although the copy fails, so a caller has to look at copied before
    // using the grab. One copy on the host means that the failure is not tried again.
    EXPECT_EQ(g.extentWidth, 1000);
    EXPECT_TRUE(g.image.isNull());
    EXPECT_EQ(host.copies, 1);
}

TEST(MapRefresh, CopyThenCalibrate)
{
    RecordingMap host;
    host.width = 1000;
    host.height = 800;
    host.fileName = QStringLiteral(GP_TEST_DATA "/map/town.bmp");
    host.copyResult = true;
    host.image = QVariant(QStringLiteral("the image"));
    const MapGrab g = takeMapFromHost(host);
    ASSERT_TRUE(g.copied);
    EXPECT_EQ(g.image.toString(), QStringLiteral("the image"));
    EXPECT_TRUE(host.handedOver.isNull()); // released once taken

    MapState m;
    // The calibration file is derived from the host's file name, while the extent comes from the
    // grab. Both enter the scale: (-3 - -1) / 1000 = -0.002.
    EXPECT_TRUE(calibrateMap(m, host, g.extentWidth, g.extentHeight));
    EXPECT_EQ(m.mapExtentX, 1000.0f);
    EXPECT_FLOAT_EQ(m.lonPerUnit, -0.002f);
    EXPECT_FLOAT_EQ(m.latPerUnit, 0.00125f);
    EXPECT_EQ(m.mapTitle, QStringLiteral("Town Centre"));

    // A new map without a calibration file: the old corners on the new extent.
    host.fileName = QStringLiteral(GP_TEST_DATA "/map/nosuch.bmp");
    // A false return says that no calibration was read, not that nothing changed: the extent and
    // scale are renewed, here to (-3 - -1) / 2000 = -0.001.
    EXPECT_FALSE(calibrateMap(m, host, 2000, 1600));
    EXPECT_FLOAT_EQ(m.topLat, 52.0f);
    EXPECT_FLOAT_EQ(m.lonPerUnit, -0.001f);
}

} // namespace
