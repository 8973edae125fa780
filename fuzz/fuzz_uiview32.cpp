// The host's settings file uiview32.ini: the station section read from any
// bytes. A value never holds a line break.

#include "fuzzcheck.h"
#include "station/common/stationsettings.h"

using namespace guidepost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString callsign, lat, lon;
    parseUIView32Params(fuzz::bytesOf(data, size), callsign, lat, lon);
    for (const QString *v : {&callsign, &lat, &lon})
        FUZZ_CHECK(!v->contains(QLatin1Char('\n')));
    return 0;
}
