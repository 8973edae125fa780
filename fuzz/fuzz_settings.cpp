// The settings file: reading any bytes, and a key rewritten into any file
// reads back as the value written, with every other setting unchanged.

#include "config/settings.h"
#include "fuzzcheck.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <iterator>

using namespace guidepost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Settings whole;
    parseParams(fuzz::bytesOf(data, size), whole);

    FuzzedDataProvider in(data, size);
    struct Key
    {
        const char *text;
        QString Settings::*field;
    };
    // BROADCAST_ENABLED is left out: it is upper-cased on reading.
    static const Key keys[] = {
        {"CALLSIGN=", &Settings::CALLSIGN},
        {"DEFAULT_PATH=", &Settings::DEFAULT_PATH},
        {"GUIDEPOST_LAT=", &Settings::GUIDEPOST_LAT},
        {"GUIDEPOST_LON=", &Settings::GUIDEPOST_LON},
        {"INFO_OBJECT_CALL=", &Settings::INFO_OBJECT_CALL},
        {"INFO_OBJECT_TEXT=", &Settings::INFO_OBJECT_TEXT},
    };
    const Key &key = keys[in.ConsumeIntegralInRange<size_t>(0, std::size(keys) - 1)];
    const bool upCase = in.ConsumeBool();
    // What the Setup dialog can type: one line of printable ASCII.
    QString value;
    for (char c : in.ConsumeRandomLengthString(80))
        if (c >= 0x20 && c < 0x7f)
            value += QLatin1Char(c);
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray file(rest.data(), qsizetype(rest.size()));

    Settings before;
    parseParams(file, before);
    const QByteArray rewritten = rewriteConfig(file, QLatin1String(key.text), value, upCase);
    Settings after;
    parseParams(rewritten, after);

    QString expected = value;
    expected.replace(QLatin1Char('|'), QLatin1Char(','));
    if (upCase)
        expected = expected.toUpper();
    FUZZ_CHECK(after.*key.field == expected);
    for (const Key &other : keys)
        if (&other != &key)
            FUZZ_CHECK(after.*other.field == before.*other.field);
    // Written whole lines: the rewrite ends in CR LF.
    FUZZ_CHECK(rewritten.endsWith("\r\n"));
    return 0;
}
