// The map's costs: a full redraw of 2001 objects, spread over a 4000x3000
// map, all in view on the world map, or all in one town, and one pointer
// read-out.

#include "core/guidepostcore.h"
#include "gui/mapview.h"
#include "map/positions.h"
#include "map/projection.h"
#include "support/recordinghost.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <random>

using namespace guidepost;

namespace {

// A map of w x h units and pixels with its calibration, and 2001 objects at
// the places that where() gives (latitude, longitude in degrees).
struct Fixture
{
    QTemporaryDir dir;
    GuidepostCore core{dir.path(), QStringLiteral("/usr/bin/guidepost")};
    test::RecordingMap host;
    test::ScriptedPrompter prompter;
    MapView view{core, prompter};

    Fixture(int w, int h, const QByteArray &inf, const std::function<QPointF(int)> &where)
    {
        QFile file(dir.filePath(QStringLiteral("map.inf")));
        file.open(QIODevice::WriteOnly);
        file.write(inf);
        file.close();
        host.fileName = dir.filePath(QStringLiteral("map.png"));
        host.width = w;
        host.height = h;
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(40, 120, 60));
        host.image = QVariant::fromValue(img);
        host.copyResult = true;
        core.host.mUivMap = &host;
        view.resize(1920, 1080);
        view.grabUIView32Image();

        QList<InfoObject> entries(ObjectStore::capacity);
        for (int i = 0; i < ObjectStore::capacity; ++i) {
            InfoObject &o = entries[i];
            const QPointF at = where(i);
            o.name = QStringLiteral("OBJ%1").arg(i);
            o.latText = convertDecimaltoLatORLon(at.x(), true, false);
            o.lonText = convertDecimaltoLatORLon(at.y(), false, false);
        }
        core.store.replaceAll(entries);
        // The window as first shown.
        QImage frame(visible().size(), QImage::Format_ARGB32_Premultiplied);
        view.picture()->render(&frame, QPoint(), QRegion(visible()));
    }

    // What the window shows of the picture.
    QRect visible() const
    {
        const MapPicture *p = view.picture();
        const QRect shown(-p->pos(),
                          QSize(view.horizontalBar()->width(), view.verticalBar()->height()));
        return shown & p->rect();
    }
};

// 4000x3000 units and pixels, 52N 3W to 51N 1W, objects anywhere on it.
Fixture *makeSpread()
{
    auto rng = std::make_shared<std::mt19937>(7);
    return new Fixture(4000, 3000, "52.00.00N,003.00.00W\r\n51.00.00N,001.00.00W\r\nBench\r\n",
                       [rng](int) {
                           std::uniform_real_distribution<double> lat(51.0, 52.0), lon(-3.0, -1.0);
                           const double y = lat(*rng);
                           return QPointF(y, lon(*rng));
                       });
}

// The default map: the world, 2048x1024 pixels, 90N 180W to 90S 180E. The
// window shows 1903x1024 of it (at the home position 0N 0W the view is
// scrolled to 72 pixels from the left).
const QByteArray worldInf = "90.00.00N,180.00.00W\r\n90.00.00S,180.00.00E\r\nWorld\r\n";

// All 2001 objects in the window, 30 pixels in from its edges.
Fixture *makeWorld()
{
    auto rng = std::make_shared<std::mt19937>(11);
    return new Fixture(2048, 1024, worldInf, [rng](int) {
        // Pixels 102..1945 across, 30..994 down.
        std::uniform_real_distribution<double> x(102.0, 1945.0), y(30.0, 994.0);
        const double px = x(*rng);
        return QPointF(90.0 - y(*rng) * 180.0 / 1024, px * 360.0 / 2048 - 180.0);
    });
}

// All 2001 objects in one town (about 10x10 pixels of the world map).
Fixture *makeTown()
{
    auto rng = std::make_shared<std::mt19937>(13);
    return new Fixture(2048, 1024, worldInf, [rng](int) {
        std::uniform_real_distribution<double> lat(51.0, 52.0), lon(-1.0, 1.0);
        const double y = lat(*rng);
        return QPointF(y, lon(*rng));
    });
}

std::unique_ptr<Fixture> spread, world, town; // made after the application, dropped before it

// The labels drawn (all, where the picture draws every label).
template<typename Picture> qsizetype labelsDrawn(Picture *picture)
{
    if constexpr (requires { picture->labelCount(); })
        return picture->labelCount();
    else
        return picture->ringCount();
}

// One iteration each, apart for callgrind's --toggle-collect.
[[gnu::noinline]] void paintAfterChange(Fixture &f, QImage &frame, const QRect &visible)
{
    f.view.drawObjects();
    f.view.picture()->render(&frame, QPoint(), QRegion(visible));
}

[[gnu::noinline]] void paintAgain(Fixture &f, QImage &frame, const QRect &visible)
{
    f.view.picture()->render(&frame, QPoint(), QRegion(visible));
}

// Clearing the drawing layer and projecting and laying out all 2001 objects.
void BM_drawObjects(benchmark::State &state)
{
    for (auto _ : state) {
        spread->view.drawObjects();
        benchmark::DoNotOptimize(spread->view.picture()->ringCount());
    }
}
BENCHMARK(BM_drawObjects)->Unit(benchmark::kMillisecond);

// What the operator waits for: drawObjects, then painting a full-HD window's
// worth of map with its rings and labels (here scrolled to the middle).
void BM_fullRedrawWindow(benchmark::State &state)
{
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QRect visible(1000, 1000, 1920, 1080);
    for (auto _ : state) {
        paintAfterChange(*spread, frame, visible);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_fullRedrawWindow)->Unit(benchmark::kMillisecond);

// Every pixel of the 4000x3000 picture with all 2001 objects.
void BM_fullRedrawWholeMap(benchmark::State &state)
{
    QImage frame(4000, 3000, QImage::Format_ARGB32_Premultiplied);
    const QRect whole(0, 0, 4000, 3000);
    for (auto _ : state) {
        paintAfterChange(*spread, frame, whole);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_fullRedrawWholeMap)->Unit(benchmark::kMillisecond);

// The first paint of the window after a change of the store: drawObjects,
// then all that the window shows, with all 2001 objects in it.
void firstPaint(benchmark::State &state, Fixture &f)
{
    const QRect visible = f.visible();
    QImage frame(visible.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        paintAfterChange(f, frame, visible);
        benchmark::DoNotOptimize(frame.bits());
    }
    state.counters["labels"] = double(labelsDrawn(f.view.picture()));
}

// The window painted again with nothing changed (uncovered, say).
void repaint(benchmark::State &state, Fixture &f)
{
    const QRect visible = f.visible();
    QImage frame(visible.size(), QImage::Format_ARGB32_Premultiplied);
    paintAfterChange(f, frame, visible);
    for (auto _ : state) {
        paintAgain(f, frame, visible);
        benchmark::DoNotOptimize(frame.bits());
    }
}

void BM_firstPaintWorld(benchmark::State &state)
{
    firstPaint(state, *world);
}
BENCHMARK(BM_firstPaintWorld)->Unit(benchmark::kMillisecond);

// The first paint after a change of the font: every label measured again.
void BM_firstPaintWorldNewFont(benchmark::State &state)
{
    Fixture &f = *world;
    const QRect visible = f.visible();
    QImage frame(visible.size(), QImage::Format_ARGB32_Premultiplied);
    QFont fonts[2] = {f.view.picture()->font(), f.view.picture()->font()};
    fonts[1].setPointSizeF(fonts[0].pointSizeF() + 1);
    int which = 0;
    for (auto _ : state) {
        which = 1 - which;
        f.view.picture()->setFont(fonts[which]);
        paintAfterChange(f, frame, visible);
        benchmark::DoNotOptimize(frame.bits());
    }
    f.view.picture()->setFont(fonts[0]);
}
BENCHMARK(BM_firstPaintWorldNewFont)->Unit(benchmark::kMillisecond);

void BM_repaintWorld(benchmark::State &state)
{
    repaint(state, *world);
}
BENCHMARK(BM_repaintWorld)->Unit(benchmark::kMillisecond);

void BM_firstPaintTown(benchmark::State &state)
{
    firstPaint(state, *town);
}
BENCHMARK(BM_firstPaintTown)->Unit(benchmark::kMillisecond);

void BM_repaintTown(benchmark::State &state)
{
    repaint(state, *town);
}
BENCHMARK(BM_repaintTown)->Unit(benchmark::kMillisecond);

// One pointer movement: the position, the caption and the APRS texts.
void BM_pointerReadout(benchmark::State &state)
{
    float x = 0;
    for (auto _ : state) {
        const PointerReadout r = pointerReadout(spread->core.map, x, 1500.0f);
        applyPointer(spread->core.map, r);
        benchmark::DoNotOptimize(r.caption.size());
        x = x >= 3999.0f ? 0.0f : x + 1.0f;
    }
}
BENCHMARK(BM_pointerReadout)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    spread.reset(makeSpread());
    world.reset(makeWorld());
    town.reset(makeTown());
    // Every object of the world and the town in the window.
    for (Fixture *f : {world.get(), town.get()}) {
        if (f->view.picture()->ringCount() != ObjectStore::capacity)
            qFatal("%lld of the objects on the map", qlonglong(f->view.picture()->ringCount()));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    town.reset();
    world.reset();
    spread.reset();
    return 0;
}
