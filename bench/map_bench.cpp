// The map's costs: a full redraw of 2001 objects on a 4000x3000 map and one
// pointer read-out.

#include "core/guidepostcore.h"
#include "gui/mapview.h"
#include "map/positions.h"
#include "map/projection.h"
#include "support/recordinghost.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>
#include <random>

using namespace guidepost;

namespace {

struct Fixture
{
    QTemporaryDir dir;
    GuidepostCore core{dir.path(), QStringLiteral("/usr/bin/guidepost")};
    test::RecordingMap host;
    test::ScriptedPrompter prompter;
    MapView view{core, prompter};

    Fixture()
    {
        // 4000x3000 units and pixels, 52N 3W to 51N 1W.
        QFile inf(dir.filePath(QStringLiteral("big.inf")));
        inf.open(QIODevice::WriteOnly);
        inf.write("52.00.00N,003.00.00W\r\n51.00.00N,001.00.00W\r\nBench\r\n");
        inf.close();
        host.fileName = dir.filePath(QStringLiteral("big.png"));
        host.width = 4000;
        host.height = 3000;
        QImage img(4000, 3000, QImage::Format_RGB32);
        img.fill(QColor(40, 120, 60));
        host.image = QVariant::fromValue(img);
        host.copyResult = true;
        core.host.mUivMap = &host;

        std::mt19937 rng(7);
        std::uniform_real_distribution<double> lat(51.0, 52.0), lon(-3.0, -1.0);
        QList<InfoObject> entries(ObjectStore::capacity);
        for (int i = 0; i < ObjectStore::capacity; ++i) {
            InfoObject &o = entries[i];
            o.name = QStringLiteral("OBJ%1").arg(i);
            o.latText = convertDecimaltoLatORLon(lat(rng), true, false);
            o.lonText = convertDecimaltoLatORLon(lon(rng), false, false);
        }
        core.store.replaceAll(entries);
        view.resize(1920, 1080);
        view.grabUIView32Image();
    }
};

std::unique_ptr<Fixture> built; // made after the application, dropped before it

Fixture &fixture()
{
    return *built;
}

// Clearing the drawing layer and projecting and laying out all 2001 objects.
void BM_drawObjects(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        f.view.drawObjects();
        benchmark::DoNotOptimize(f.view.picture()->ringCount());
    }
}
BENCHMARK(BM_drawObjects)->Unit(benchmark::kMillisecond);

// What the operator waits for: drawObjects, then painting a full-HD window's
// worth of map with its rings and labels (here scrolled to the middle).
void BM_fullRedrawWindow(benchmark::State &state)
{
    Fixture &f = fixture();
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QRect visible(1000, 1000, 1920, 1080);
    for (auto _ : state) {
        f.view.drawObjects();
        f.view.picture()->render(&frame, QPoint(), QRegion(visible));
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_fullRedrawWindow)->Unit(benchmark::kMillisecond);

// The worst case: every pixel of the 4000x3000 picture with all 2001 objects.
void BM_fullRedrawWholeMap(benchmark::State &state)
{
    Fixture &f = fixture();
    QImage frame(4000, 3000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        f.view.drawObjects();
        f.view.picture()->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_fullRedrawWholeMap)->Unit(benchmark::kMillisecond);

// One pointer movement: the position, the caption and the APRS texts.
void BM_pointerReadout(benchmark::State &state)
{
    Fixture &f = fixture();
    float x = 0;
    for (auto _ : state) {
        const PointerReadout r = pointerReadout(f.core.map, x, 1500.0f);
        applyPointer(f.core.map, r);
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
    built = std::make_unique<Fixture>();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    built.reset();
    return 0;
}
