// Position texts: any text through the three readers, and any number
// through the writer; a number on the globe comes back from its APRS text
// to within a hundredth of a minute.

#include "fuzzcheck.h"
#include "map/positions.h"

#include <cmath>
#include <fuzzer/FuzzedDataProvider.h>

using namespace guidepost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const double number = in.ConsumeFloatingPoint<double>();
    const bool lat = in.ConsumeBool();
    const bool withDot = in.ConsumeBool();
    const std::string raw = in.ConsumeRemainingBytesAsString();
    const QString text = QString::fromLatin1(raw.data(), qsizetype(raw.size()));

    (void)convertLatORLontoDecimal(text);
    (void)convertAPRStoDecimal(text, lat);
    float degrees = 0;
    (void)fixedWidthToDecimal(text, lat, degrees);

    const QString written = convertDecimaltoLatORLon(number, lat, withDot);
    FUZZ_CHECK(!written.isEmpty());
    const double limit = lat ? 90.0 : 180.0;
    if (std::isfinite(number) && std::fabs(number) <= limit) {
        FUZZ_CHECK(written.size() == (lat ? 8 : 9) + (withDot ? 1 : 0));
        if (!withDot) {
            const double back = convertAPRStoDecimal(written, lat);
            // Hundredths are cut, not rounded; the reader works in single precision.
            FUZZ_CHECK(std::fabs(back - number) <= 1.0 / 6000.0 + 1e-4);
        }
    }
    return 0;
}
