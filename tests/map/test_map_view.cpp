// The map view: the refresh from the station's map, rings where the objects
// are, scrolling a large map, the pointer read-out and a click that places.

#include "core/guidepostcore.h"
#include "gui/mapview.h"
#include "gui/qtmapimagebackend.h"
#include "map/positions.h"
#include "map/projection.h"
#include "support/qtprinters.h"
#include "support/recordinghost.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <ostream>

using namespace guidepost;
using guidepost::test::RecordingMap;
using guidepost::test::ScriptedPrompter;
using guidepost::test::TestDirs;

namespace {

const QColor land(40, 120, 60);

// A pointer movement over the picture (the widget is not shown).
void movePointer(QWidget *w, QPoint p)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

bool isBlack(QRgb c)
{
    return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
}

// Some pixel within one of p is black (the pen is aliased).
bool blackNear(const QImage &img, QPoint p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (img.valid(p + QPoint(dx, dy)) && isBlack(img.pixel(p + QPoint(dx, dy))))
                return true;
    return false;
}

bool isWhite(QRgb c)
{
    return c == qRgb(255, 255, 255);
}

// Some pixel of r is white: a label is drawn there.
bool whiteIn(const QImage &img, QRect r)
{
    r &= img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (isWhite(img.pixel(x, y)))
                return true;
    return false;
}

// The rightmost white pixel of r, or -1.
int rightmostWhite(const QImage &img, QRect r)
{
    r &= img.rect();
    for (int x = r.right(); x >= r.left(); --x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (isWhite(img.pixel(x, y)))
                return x;
    return -1;
}

class MapViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core.host.mUivMap = &host;
        host.fileName = QStringLiteral(GP_TEST_DATA "/map/town.bmp");
        useImage(1000, 800, 1000, 800);
        view.resize(640, 480);
    }

    // The host's map: extent w x h picture units, an image of pw x ph pixels.
    void useImage(int w, int h, int pw, int ph)
    {
        host.width = w;
        host.height = h;
        QImage img(pw, ph, QImage::Format_RGB32);
        img.fill(land);
        host.image = QVariant::fromValue(img);
        host.copyResult = true;
    }

    static InfoObject object(const char *name, const char *lat, const char *lon)
    {
        InfoObject o;
        o.name = QString::fromLatin1(name);
        o.latText = QString::fromLatin1(lat);
        o.lonText = QString::fromLatin1(lon);
        return o;
    }

    void addObject(const char *name, const char *lat, const char *lon)
    {
        core.store.add(object(name, lat, lon));
    }

    // An object at pixel (x, y) of the 1000x800 town map (52N 3W to 51N 1W).
    void addObjectAt(const char *name, int x, int y)
    {
        InfoObject o;
        o.name = QString::fromLatin1(name);
        o.latText = convertDecimaltoLatORLon(52.0 - y / 800.0, true, false);
        o.lonText = convertDecimaltoLatORLon(-3.0 + x / 500.0, false, false);
        core.store.add(o);
    }

    QImage shot() { return view.picture()->grab().toImage(); }

    TestDirs dirs;
    GuidepostCore core{dirs.appDir(), QStringLiteral("/usr/bin/guidepost")};
    RecordingMap host;
    ScriptedPrompter prompter;
    MapView view{core, prompter};
};

TEST_F(MapViewTest, RingDrawnWhereTheObjectIs)
{
    addObject("SHOP", "5141.00N", "00230.00W"); // x 250, y 253
    addObject("GONE", "5201.00N", "00200.00W"); // north of the map
    view.grabUIView32Image();
    EXPECT_EQ(view.picture()->ringCount(), 1);

    const QImage shot = view.picture()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1000, 800));
    // A black ring of radius 20 around (250, 253), 4 pixels wide.
    for (QPoint onRing : {QPoint(270, 253), QPoint(230, 253), QPoint(250, 233), QPoint(250, 273)})
        EXPECT_TRUE(blackNear(shot, onRing)) << onRing.x() << "," << onRing.y();
    // Inside the ring, left of the label, and outside it: the map.
    EXPECT_EQ(QColor(shot.pixel(240, 245)), land);
    EXPECT_EQ(QColor(shot.pixel(280, 253)), land);
    // The white label starts at the centre, to the right and below.
    bool white = false;
    for (int y = 253; y < 275 && !white; ++y)
        for (int x = 250; x < 290 && !white; ++x)
            white = shot.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_TRUE(white);
}

TEST_F(MapViewTest, PictureUnitsWhateverThePixelSize)
{
    // A half-size image of the same map: everything lands at half the pixels.
    useImage(1000, 800, 500, 400);
    addObject("SHOP", "5141.00N", "00230.00W");
    view.grabUIView32Image();
    const QImage shot = view.picture()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(500, 400));
    EXPECT_TRUE(blackNear(shot, QPoint(135, 126)));
    EXPECT_TRUE(blackNear(shot, QPoint(115, 126)));
    EXPECT_EQ(QColor(shot.pixel(145, 126)), land);

    // The pointer at pixel (250, 200) is at (500, 400) units.
    QSignalSpy caption(&view, &MapView::captionChanged);
    movePointer(view.picture(), QPoint(250, 200));
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_EQ(caption.last().at(0).toString(),
              QStringLiteral("UI-Guidepost - Town Centre - Lat 51.30.00N Long 002.00.00W"));
    EXPECT_EQ(core.map.pointerLatText, QStringLiteral("5130.00N"));
}

TEST_F(MapViewTest, TransparentPartsOfTheMapShowNoEarlierDrawing)
{
    // A map whose right half is transparent, with an object there.
    QImage img(1000, 800, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 500; ++x)
            img.setPixel(x, y, land.rgb());
    host.image = QVariant::fromValue(img);
    addObject("EAST", "5130.00N", "00130.00W"); // x 750, y 400
    view.grabUIView32Image();
    ASSERT_EQ(view.picture()->ringCount(), 1);

    // The object goes; what the screen held before (its ring, in black)
    // must not show through the transparent part.
    core.store.clear();
    view.drawObjects();
    QImage screen(1000, 800, QImage::Format_RGB32);
    screen.fill(Qt::black);
    view.picture()->render(&screen);
    EXPECT_FALSE(isBlack(screen.pixel(770, 400)));
    EXPECT_EQ(QColor(screen.pixel(770, 400)), view.picture()->palette().window().color());
    EXPECT_EQ(QColor(screen.pixel(100, 400)), land);
}

// The picture is painted once and copied on repaints: every change of the
// store, the map or the font must show at the next repaint.
TEST_F(MapViewTest, PictureFollowsEveryChange)
{
    addObject("SHOP", "5141.00N", "00230.00W"); // (250, 253)
    view.grabUIView32Image();
    const QRect shopLabel(250, 253, 80, 20);
    QImage before = shot();
    ASSERT_TRUE(blackNear(before, QPoint(270, 253)));
    ASSERT_TRUE(whiteIn(before, shopLabel));
    EXPECT_EQ(shot(), before); // painted again from what was kept

    // Renamed: the same ring, another label.
    core.store.replace(0, object("CAFE", "5141.00N", "00230.00W"));
    QImage after = shot();
    EXPECT_TRUE(blackNear(after, QPoint(270, 253)));
    EXPECT_TRUE(whiteIn(after, shopLabel));
    EXPECT_NE(after.copy(shopLabel), before.copy(shopLabel));

    // Moved to (500, 400): nothing left where it was.
    core.store.replace(0, object("CAFE", "5130.00N", "00200.00W"));
    before = after;
    after = shot();
    EXPECT_TRUE(blackNear(after, QPoint(520, 400)));
    EXPECT_FALSE(blackNear(after, QPoint(270, 253)));
    EXPECT_FALSE(whiteIn(after, shopLabel));
    EXPECT_TRUE(whiteIn(after, QRect(500, 400, 80, 20)));

    // Removed: the map alone.
    core.store.remove(0);
    after = shot();
    for (QPoint p : {QPoint(520, 400), QPoint(480, 400), QPoint(510, 405)})
        EXPECT_EQ(QColor(after.pixel(p)), land) << p.x() << "," << p.y();

    // Another map, of another colour, with an object again.
    const QColor sea(20, 60, 160);
    QImage img(1000, 800, QImage::Format_RGB32);
    img.fill(sea);
    host.image = QVariant::fromValue(img);
    addObject("SHOP", "5141.00N", "00230.00W");
    view.grabUIView32Image();
    after = shot();
    EXPECT_EQ(QColor(after.pixel(100, 100)), sea);
    EXPECT_EQ(QColor(after.pixel(240, 245)), sea);
    EXPECT_TRUE(blackNear(after, QPoint(270, 253)));
    EXPECT_TRUE(whiteIn(after, shopLabel));

    // A larger font: the label reaches further.
    const int right = rightmostWhite(after, QRect(250, 253, 200, 60));
    QFont larger = view.picture()->font();
    larger.setPixelSize(QFontInfo(larger).pixelSize() * 2);
    view.picture()->setFont(larger);
    EXPECT_GT(rightmostWhite(shot(), QRect(250, 253, 200, 60)), right + 10);
}

// A label is left out where it would overlap one drawn already, the later
// object's first; a label beside another, however close, is drawn.
TEST_F(MapViewTest, LabelsDrawnWhereTheyFit)
{
    const QFontMetricsF metrics(view.picture()->font());
    const int width = qCeil(metrics.horizontalAdvance(QStringLiteral("ALPHA")));
    const int height = qCeil(metrics.height());
    struct Case
    {
        int gap; // from the end of ALPHA's label to the start of BRAVO's
        qsizetype labels;
    };
    for (const Case c : {Case{3, 2}, Case{-3, 1}}) {
        SCOPED_TRACE(c.gap);
        core.store.clear();
        addObjectAt("ALPHA", 200, 300);
        addObjectAt("BRAVO", 200 + width + c.gap, 300);
        addObjectAt("FAR", 700, 600);
        view.grabUIView32Image();
        EXPECT_EQ(view.picture()->labelCount(), c.labels + 1);
        const QImage img = shot();
        // Every ring, each label that fits.
        EXPECT_TRUE(blackNear(img, QPoint(180, 300)));
        EXPECT_TRUE(blackNear(img, QPoint(200 + width + c.gap + 20, 300)));
        EXPECT_TRUE(whiteIn(img, QRect(700, 600, 30, height)));
        EXPECT_TRUE(whiteIn(img, QRect(200 + width + c.gap, 300, width, height)));
        EXPECT_EQ(whiteIn(img, QRect(200, 300, width - 6, height)), c.labels == 2);
    }

    // Two at one place: the later one's label alone, as if the earlier had
    // no label at all.
    core.store.clear();
    addObjectAt("LATE", 400, 300);
    view.grabUIView32Image();
    const QImage late = shot();
    core.store.clear();
    addObjectAt("EARLY", 400, 300);
    view.grabUIView32Image();
    const QImage early = shot();
    ASSERT_NE(early, late);
    addObjectAt("LATE", 400, 300);
    EXPECT_EQ(view.picture()->labelCount(), 1);
    EXPECT_EQ(shot(), late);
}

// On a map far larger than the window only the tiles last shown are kept;
// those dropped are painted again when shown, with the drawing of then.
TEST_F(MapViewTest, LargeMapPaintedAgainAfterAScrollRoundIt)
{
    TestDirs::write(dirs.hostDir() + QStringLiteral("big.inf"),
                    "52.00.00N,003.00.00W\r\n51.00.00N,001.00.00W\r\nBig\r\n");
    host.fileName = dirs.hostDir() + QStringLiteral("big.png");
    useImage(6000, 4000, 6000, 4000);
    addObject("NEAR", "5159.00N", "00259.00W"); // (50, 67)
    view.grabUIView32Image();
    QScrollBar *h = view.horizontalBar();
    QScrollBar *v = view.verticalBar();
    h->setValue(0);
    v->setValue(0);
    ASSERT_TRUE(blackNear(view.grab().toImage(), QPoint(70, 67)));
    for (int y = 0; y <= v->maximum(); y += v->maximum() / 8) {
        for (int x = 0; x <= h->maximum(); x += h->maximum() / 8) {
            h->setValue(x);
            v->setValue(y);
            view.grab();
        }
    }
    // A 640x480 window shows at most 12 of the 24x16 tiles at a time.
    EXPECT_LE(view.picture()->tileCount(), 24 * 16 / 3);
    core.store.replace(0, object("NEAR", "5159.00N", "00258.00W")); // (100, 67)
    h->setValue(0);
    v->setValue(0);
    const QImage img = view.grab().toImage();
    EXPECT_TRUE(blackNear(img, QPoint(120, 67)));
    EXPECT_FALSE(blackNear(img, QPoint(30, 67)));
    EXPECT_EQ(QColor(img.pixel(5, 5)), land);
}

TEST_F(MapViewTest, FailedCopyAndMissingCalibration)
{
    addObject("SHOP", "5141.00N", "00230.00W");
    view.grabUIView32Image();
    ASSERT_EQ(view.picture()->ringCount(), 1);

    // The copy fails: the old picture and drawing stay.
    host.copyResult = false;
    host.width = 2000;
    view.grabUIView32Image();
    EXPECT_EQ(view.picture()->image().size(), QSize(1000, 800));
    EXPECT_EQ(view.picture()->ringCount(), 1);

    // A new map without a calibration file: the message, and the objects on
    // the new image with the former corners.
    QSignalSpy status(&view, &MapView::statusMessage);
    useImage(1000, 800, 1000, 800);
    host.fileName = dirs.hostDir() + QStringLiteral("nocal.png");
    view.grabUIView32Image();
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), QStringLiteral("Problem Loading Map Information"));
    EXPECT_EQ(view.picture()->ringCount(), 1);
    EXPECT_FLOAT_EQ(core.map.topLat, 52.0f);
}

TEST_F(MapViewTest, LargeMapScrollsToItsFarCorner)
{
    // 6000x4000: beyond what 16-bit twip maxima could hold.
    TestDirs::write(dirs.hostDir() + QStringLiteral("big.inf"),
                    "52.00.00N,003.00.00W\r\n51.00.00N,001.00.00W\r\nBig\r\n");
    host.fileName = dirs.hostDir() + QStringLiteral("big.png");
    useImage(6000, 4000, 6000, 4000);
    addObject("FAR", "5101.50N", "00102.00W");
    view.grabUIView32Image();
    const std::optional<QPoint> at = projectObject(core.map, QStringLiteral("5101.50N"),
                                                   QStringLiteral("00102.00W"));
    ASSERT_TRUE(at.has_value());
    EXPECT_GT(at->x(), 5800);
    EXPECT_GT(at->y(), 3800);

    QScrollBar *h = view.horizontalBar();
    QScrollBar *v = view.verticalBar();
    EXPECT_EQ(h->objectName(), QStringLiteral("HScroll1"));
    EXPECT_EQ(v->objectName(), QStringLiteral("VScroll1"));
    const int viewportW = view.width() - v->width();
    const int viewportH = view.height() - h->height();
    EXPECT_EQ(h->maximum(), 6000 - viewportW);
    EXPECT_EQ(v->maximum(), 4000 - viewportH);
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    EXPECT_EQ(view.picture()->pos(), QPoint(-h->maximum(), -v->maximum()));

    const QImage shot = view.grab().toImage();
    const QPoint centre = *at - QPoint(h->value(), v->value());
    EXPECT_TRUE(blackNear(shot, centre + QPoint(20, 0)));
    EXPECT_TRUE(blackNear(shot, centre - QPoint(20, 0)));
    EXPECT_EQ(QColor(shot.pixel(centre - QPoint(10, 0))), land);
    // The far corner of the map is the last pixel of the viewport.
    EXPECT_EQ(QColor(shot.pixel(viewportW - 1, viewportH - 1)), land);
}

TEST_F(MapViewTest, LeftClickPlacesAndDraws)
{
    view.grabUIView32Image();
    prompter.answers = QStringList{QStringLiteral("cafe"), QStringLiteral("Tea and cake")};
    QTest::mouseClick(view.picture(), Qt::RightButton, {}, QPoint(500, 400));
    QTest::mouseClick(view.picture(), Qt::MiddleButton, {}, QPoint(500, 400));
    EXPECT_TRUE(prompter.questions.isEmpty());

    movePointer(view.picture(), QPoint(500, 400));
    QTest::mouseClick(view.picture(), Qt::LeftButton, {}, QPoint(500, 400));
    ASSERT_EQ(core.store.count(), 1);
    EXPECT_EQ(core.store.at(0).name, QStringLiteral("CAFE"));
    EXPECT_EQ(core.store.at(0).latText, QStringLiteral("5130.00N"));
    EXPECT_EQ(core.store.at(0).lonText, QStringLiteral("00200.00W"));
    EXPECT_EQ(view.picture()->ringCount(), 1);
    EXPECT_EQ(TestDirs::read(dirs.appDir() + QStringLiteral("/guidepost.obj")),
              QByteArray("\"CAFE\",\"Tea and cake\",\"5130.00N\",\"00200.00W\"\r\n"));
    EXPECT_TRUE(blackNear(view.picture()->grab().toImage(), QPoint(520, 400)));
}

// ------------------------------------------------ images from map files

TEST(QtMapImageBackend, ReadsTheUsualFormats)
{
    TestDirs dirs;
    QtMapImageBackend backend;
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(land);
    for (const char *format : {"png", "jpg", "bmp"}) {
        const QString path = dirs.hostDir() + QStringLiteral("map.") + QString::fromLatin1(format);
        ASSERT_TRUE(img.save(path, format)) << format;
        EXPECT_EQ(backend.imageSize(path), QSize(30, 20)) << format;
        QString error;
        const QImage back = qvariant_cast<QImage>(backend.loadImage(path, &error));
        EXPECT_EQ(back.size(), QSize(30, 20)) << format;
    }
    // A 1x1 GIF (Qt reads GIF, it does not write it).
    const QString gif = dirs.hostDir() + QStringLiteral("map.gif");
    TestDirs::write(
        gif, QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"));
    EXPECT_EQ(backend.imageSize(gif), QSize(1, 1));

    QString error;
    TestDirs::write(dirs.hostDir() + QStringLiteral("bad.png"), "not an image");
    EXPECT_TRUE(backend.loadImage(dirs.hostDir() + QStringLiteral("bad.png"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(backend.imageSize(dirs.hostDir() + QStringLiteral("bad.png")).isValid());
}

} // namespace
