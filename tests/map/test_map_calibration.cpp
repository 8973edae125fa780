// Calibration files, the scale, the forward projection and the pointer
// read-out, on the example map: corner 1 at 52N 3W, corner 2 at 51N 1W,
// 1000 units across and 800 down.

#include "map/calibration.h"
#include "map/projection.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

using namespace guidepost;

namespace {

const QString dataDir = QStringLiteral(GP_TEST_DATA "/map/");

// Builds the calibrated state that later tests start from. The order counts: computeMapScale
// divides the edges by the extent, so both have to be set before it runs. The load is checked with
// EXPECT, since gtest's ASSERT macros do not compile in a function that returns a value.
MapState exampleMap()
{
    MapState m;
    EXPECT_TRUE(loadMapInfo(m, dataDir + QStringLiteral("town.bmp")));
    m.mapExtentX = 1000;
    m.mapExtentY = 800;
    computeMapScale(m);
    return m;
}

// ------------------------------------------------------------ file names

struct NameCase
{
    const char *map;
    const char *inf;
};

class MapInfoName : public ::testing::TestWithParam<NameCase>
{
};

// The suffix is cut at the first point of the last path component, not at the last point, so
// uk.v2.png leads to uk.inf and not to uk.v2.inf.
TEST_P(MapInfoName, FollowsTheFirstPointOfTheFileName)
{
    EXPECT_EQ(mapInfoFileName(QString::fromLatin1(GetParam().map)),
              QString::fromLatin1(GetParam().inf));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapInfoName,
    ::testing::Values(NameCase{"/maps/uk.bmp", "/maps/uk.inf"}, NameCase{"uk.bmp", "uk.inf"},
                      NameCase{"/maps/uk.v2.png", "/maps/uk.inf"},
                      // No point in the name: the file is called inf.
                      NameCase{"/maps/uk", "/maps/inf"},
                      // Points in folders do not count (~/.local is everywhere here).
                      NameCase{"/home/op/.local/share/guidepost/Maps/world.jpg",
                               "/home/op/.local/share/guidepost/Maps/world.inf"},
                      NameCase{"/My.Maps/uk.bmp", "/My.Maps/uk.inf"}));

// ----------------------------------------------------------- calibration

struct InfoCase
{
    const char *file;
    // Signed degrees, north and east positive: the corner 52N 3W is 52 and -3.
    float topLat, leftLon, bottomLat, rightLon;
    const char *title;
};

class LoadMapInfo : public ::testing::TestWithParam<InfoCase>
{
};

TEST_P(LoadMapInfo, ReadsTheFiveValues)
{
    const InfoCase c = GetParam();
    MapState m;
    ASSERT_TRUE(loadMapInfo(m, dataDir + QString::fromLatin1(c.file)));
    EXPECT_FLOAT_EQ(m.topLat, c.topLat);
    EXPECT_FLOAT_EQ(m.leftLon, c.leftLon);
    EXPECT_FLOAT_EQ(m.bottomLat, c.bottomLat);
    EXPECT_FLOAT_EQ(m.rightLon, c.rightLon);
    EXPECT_EQ(m.mapTitle, QString::fromLatin1(c.title));
}

INSTANTIATE_TEST_SUITE_P(Files, LoadMapInfo,
                         ::testing::Values(
                             // One value a line.
                             InfoCase{"town.bmp", 52, -3, 51, -1, "Town Centre"},
                             // Several a line, CR LF, lower-case letters, longitude first, a
                             // quoted title holding a comma; the sixth value is not read.
                             InfoCase{"commas.gif", 52, -3, 51, -1, "Town Centre, North"},
                             // Quoted corner values with blanks around them.
                             InfoCase{"quoted.png", 52, -3, 51, -1, "Quoted"},
                             // The name is looked up in any letter case.
                             InfoCase{"TOWN.BMP", 52, -3, 51, -1, "Town Centre"}));

// Slots 0 and 1 hold the latitude and longitude of the first corner, in that order even though
// this file gives the longitude first.
TEST(LoadMapInfo, CornerTextsAreUpperCase)
{
    MapState m;
    ASSERT_TRUE(loadMapInfo(m, dataDir + QStringLiteral("commas.jpg")));
    EXPECT_EQ(m.cornerTexts[0], QStringLiteral("52.00.00N"));
    EXPECT_EQ(m.cornerTexts[1], QStringLiteral("003.00.00W"));
}

// The text is changed to 4W while leftLon still holds -3. The expected -4 shows that the edges are
// worked out from cornerTexts after reading, and that a slot the file did not fill keeps what it
// held before.
TEST(LoadMapInfo, TwoLatitudesInACornerKeepTheFormerLongitude)
{
    MapState m = exampleMap();
    m.cornerTexts[1] = QStringLiteral("004.00.00W");
    ASSERT_TRUE(loadMapInfo(m, dataDir + QStringLiteral("twolats.bmp")));
    EXPECT_FLOAT_EQ(m.topLat, 53.0f); // the second latitude replaced the first
    EXPECT_FLOAT_EQ(m.leftLon, -4.0f);
    EXPECT_EQ(m.mapTitle, QStringLiteral("Two Lats"));
}

TEST(LoadMapInfo, MissingOrShortFileKeepsTheFormerEdges)
{
    MapState m = exampleMap();
    m.mapTitle = QStringLiteral("Old");
    EXPECT_FALSE(loadMapInfo(m, dataDir + QStringLiteral("nosuch.bmp")));
    EXPECT_FALSE(loadMapInfo(m, dataDir + QStringLiteral("short.bmp")));
    EXPECT_FLOAT_EQ(m.topLat, 52.0f);
    EXPECT_FLOAT_EQ(m.leftLon, -3.0f);
    EXPECT_FLOAT_EQ(m.bottomLat, 51.0f);
    EXPECT_FLOAT_EQ(m.rightLon, -1.0f);
    // What the short file did hold was taken as text; the title was not reached.
    EXPECT_EQ(m.cornerTexts[2], QStringLiteral("51.00.00N"));
    EXPECT_EQ(m.mapTitle, QStringLiteral("Old"));
}

TEST(LoadMapInfo, UnreadableCornerGivesMinusOne)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("bad.inf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "52N" cannot be read as a corner value, yet the load still returns true. The damage stays in
    // that one value, and the longitude beside it comes out as -3. A true return thus means that
    // the five values were found, not that they were readable.
    f.write("52N,003.00.00W\r\n51.00.00N,001.00.00W\r\nBad\r\n");
    f.close();
    MapState m;
    // No bad.bmp is created: the name serves to derive bad.inf, and the image itself is not
    // needed.
    ASSERT_TRUE(loadMapInfo(m, dir.filePath(QStringLiteral("bad.bmp"))));
    EXPECT_FLOAT_EQ(m.topLat, -1.0f);
    EXPECT_FLOAT_EQ(m.leftLon, -3.0f);
}

// ----------------------------------------------------------------- scale

TEST(ComputeMapScale, ExampleMap)
{
    const MapState m = exampleMap();
    // Left minus right over the width: (-3 - -1) / 1000 = -0.002, so a map with west on the left
    // has a negative longitude scale. Top minus bottom over the height gives (52 - 51) / 800 =
    // 0.00125.
    EXPECT_FLOAT_EQ(m.lonPerUnit, -0.002f);
    EXPECT_FLOAT_EQ(m.latPerUnit, 0.00125f);
}

// With edges at zero the quotient would be zero, by which the projection cannot divide, so the
// scale becomes 1 instead.
TEST(ComputeMapScale, NoCalibrationGivesOne)
{
    MapState m;
    m.mapExtentX = 1000;
    m.mapExtentY = 800;
    computeMapScale(m);
    EXPECT_EQ(m.lonPerUnit, 1.0f);
    EXPECT_EQ(m.latPerUnit, 1.0f);
}

// The difference is zero here, so the edge alone is divided: -2 / 1000 = -0.002 and 50 / 800 =
// 0.0625.
TEST(ComputeMapScale, EqualEdgesDivideTheEdgeItself)
{
    MapState m;
    m.leftLon = m.rightLon = -2.0f;
    m.topLat = m.bottomLat = 50.0f;
    m.mapExtentX = 1000;
    m.mapExtentY = 800;
    computeMapScale(m);
    EXPECT_FLOAT_EQ(m.lonPerUnit, -0.002f);
    EXPECT_FLOAT_EQ(m.latPerUnit, 0.0625f);
}

// ------------------------------------------------------------ projection

struct ProjectionCase
{
    const char *lat;
    const char *lon;
    // Map units from the top left corner. A negative x is enough to mark the point as not drawn; y
    // is not looked at then.
    int x, y; // -1: not drawn
};

class Projection : public ::testing::TestWithParam<ProjectionCase>
{
};

TEST_P(Projection, ExampleMap)
{
    const ProjectionCase c = GetParam();
    const MapState m = exampleMap();
    const std::optional<QPoint> at = projectObject(m, QString::fromLatin1(c.lat),
                                                   QString::fromLatin1(c.lon));
    if (c.x < 0) {
        EXPECT_FALSE(at.has_value()) << c.lat << " " << c.lon;
    } else {
        ASSERT_TRUE(at.has_value()) << c.lat << " " << c.lon;
        EXPECT_EQ(at->x(), c.x);
        EXPECT_EQ(at->y(), c.y);
    }
}

// The texts pack degrees and minutes: 5141.00N is 51 + 41/60 = 51.6833 degrees, and (52 - 51.6833)
// / 0.00125 = 253.3 gives y 253. A longitude has three degree digits: 00230.00W is -2.5, and (-3 +
// 2.5) / -0.002 = 250.
INSTANTIATE_TEST_SUITE_P(
    Cases, Projection,
    ::testing::Values(ProjectionCase{"5141.00N", "00230.00W", 250, 253},
                      ProjectionCase{"5130.00N", "00230.00W", 250, 400},
                      // The edges belong to the map.
                      ProjectionCase{"5200.00N", "00300.00W", 0, 0},
                      ProjectionCase{"5100.00N", "00100.00W", 1000, 800},
                      ProjectionCase{"5141,00N", "00230,00W", 250, 253},
                      // North of the top edge, east of the right edge.
                      ProjectionCase{"5201.00N", "00200.00W", -1, -1},
                      ProjectionCase{"5130.00N", "00059.00W", -1, -1},
                      // Two degree digits read as 23 degrees by the fixed width.
                      ProjectionCase{"5130.00N", "0230.00W", -1, -1},
                      ProjectionCase{"5", "00230.00W", -1, -1}, ProjectionCase{"", "", -1, -1}));

TEST(ConvertLatORLontoXY, HalvesGoToEven)
{
    // 20 - 9.5 = 10.5 units gives 10; 20 - 8.5 = 11.5 gives 12.
    EXPECT_EQ(convertLatORLontoXY(QStringLiteral("0930.00N"), 1.0f, 20.0f, 0.0f, true), 10);
    // Both halves are needed: rounding up would give 11 and 12, cutting off 10 and 11, and going
    // to the even neighbour 10 and 12.
    EXPECT_EQ(convertLatORLontoXY(QStringLiteral("0830.00N"), 1.0f, 20.0f, 0.0f, true), 12);
}

TEST(ConvertLatORLontoXY, FailuresGiveMinusOne)
{
    // A zero scale cannot divide; a reversed map has no position in range.
    EXPECT_EQ(convertLatORLontoXY(QStringLiteral("5130.00N"), 0.0f, 52.0f, 51.0f, true), -1);
    // By division alone this would pass: (51 - 51.5) / -0.00125 = 400. The -1 has to come from
    // comparing the degrees with the edges, not from the sign of the quotient.
    EXPECT_EQ(convertLatORLontoXY(QStringLiteral("5130.00N"), -0.00125f, 51.0f, 52.0f, true), -1);
    EXPECT_EQ(convertLatORLontoXY(QStringLiteral("00200.00W"), -0.002f, -1.0f, -3.0f, false), -1);
}

// The edges are all zero, so a point is in range only at 0 degrees by 0 degrees, where 0 / 1 gives
// unit 0.
TEST(Projection, UncalibratedMapShowsOnlyZeroZero)
{
    MapState m;
    m.mapExtentX = 1000;
    m.mapExtentY = 800;
    computeMapScale(m);
    const auto origin = projectObject(m, QStringLiteral("0000.00N"), QStringLiteral("00000.00E"));
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(*origin, QPoint(0, 0));
    EXPECT_FALSE(projectObject(m, QStringLiteral("5130.00N"), QStringLiteral("00230.00W")));
}

// ------------------------------------------------------ pointer read-out

struct PointerCase
{
    float x, y;
    const char *caption;
    const char *latText;
    const char *lonText;
};

class Pointer : public ::testing::TestWithParam<PointerCase>
{
};

TEST_P(Pointer, ExampleMap)
{
    const PointerCase c = GetParam();
    MapState m = exampleMap();
    // pointerReadout also accepts a const state, so it hands its result back; applyPointer stores
    // it in the state as a separate step.
    const PointerReadout r = pointerReadout(m, c.x, c.y);
    EXPECT_EQ(r.caption, QString::fromLatin1(c.caption));
    EXPECT_EQ(r.pointerLatText, QString::fromLatin1(c.latText));
    EXPECT_EQ(r.pointerLonText, QString::fromLatin1(c.lonText));
    applyPointer(m, r);
    EXPECT_EQ(m.pointerLatText, QString::fromLatin1(c.latText));
    EXPECT_DOUBLE_EQ(m.pointerLat, r.pointerLat);
}

// In the third case, 100 units down is 52 - 100 * 0.00125 = 51.875 degrees, that is 51 degrees
// 52.50 minutes. The last pair of digits in both texts is hundredths of a minute, not seconds.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pointer,
    ::testing::Values(
        PointerCase{0, 0, "UI-Guidepost - Town Centre - Lat 52.00.00N Long 003.00.00W", "5200.00N",
                    "00300.00W"},
        PointerCase{500, 400, "UI-Guidepost - Town Centre - Lat 51.30.00N Long 002.00.00W",
                    "5130.00N", "00200.00W"},
        PointerCase{250, 100, "UI-Guidepost - Town Centre - Lat 51.52.50N Long 002.30.00W",
                    "5152.50N", "00230.00W"},
        PointerCase{1000, 800, "UI-Guidepost - Town Centre - Lat 51.00.00N Long 001.00.00W",
                    "5100.00N", "00100.00W"}));

TEST(Pointer, DecimalDegrees)
{
    const MapState m = exampleMap();
    const PointerReadout r = pointerReadout(m, 250, 100);
    EXPECT_DOUBLE_EQ(r.pointerLat, 51.875);
    EXPECT_DOUBLE_EQ(r.pointerLon, -2.5);
}

TEST(Pointer, BeforeAndWithoutCalibration)
{
    MapState m;
    // Before computeMapScale has run, the position has no effect: 123, 456 still reads as zero,
    // and zero takes the letters N and E. The empty title leaves two blanks between the dashes.
    EXPECT_EQ(pointerReadout(m, 123, 456).caption,
              QStringLiteral("UI-Guidepost -  - Lat 00.00.00N Long 000.00.00E"));
    m.mapExtentX = 1000;
    m.mapExtentY = 800;
    computeMapScale(m);
    // The scale is now 1 on both axes and is subtracted from edges at zero, so 10, 20 becomes
    // latitude -20 and longitude -10, written with S and W.
    EXPECT_EQ(pointerReadout(m, 10, 20).caption,
              QStringLiteral("UI-Guidepost -  - Lat 20.00.00S Long 010.00.00W"));
}

} // namespace
