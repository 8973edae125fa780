// Map calibration files: any bytes as the .inf beside a map, read and turned
// into a scale for any extent.

#include "fuzzcheck.h"
#include "map/calibration.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace guidepost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader takes a file; a folder in memory keeps that cheap.
    static const QString folder = [] {
        const QString f = QStringLiteral("/dev/shm/gp-fuzz-calibration-%1").arg(::getpid());
        QDir().mkpath(f);
        return f;
    }();
    static const QString mapName = folder + QStringLiteral("/map.png");
    {
        QFile f(folder + QStringLiteral("/map.inf"));
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    MapState map;
    (void)loadMapInfo(map, mapName);
    for (float extent : {1.0f, 640.0f, 0.0f}) {
        map.mapExtentX = extent;
        map.mapExtentY = extent;
        computeMapScale(map);
    }
    return 0;
}
