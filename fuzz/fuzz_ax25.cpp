// AX.25 UI frames: any frame read, and a packet read from a frame is
// encoded into a frame that reads as the same packet.

#include "fuzzcheck.h"
#include "station/codec/ax25.h"
#include "station/codec/packet.h"

using namespace guidepost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto packet = ax25::decodeUiFrame(fuzz::bytesOf(data, size));
    if (!packet)
        return 0;
    const auto frame = ax25::encodeUiFrame(*packet);
    FUZZ_CHECK(frame.has_value());
    const auto again = ax25::decodeUiFrame(*frame);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *packet);
    // What the station logs and hands on as text reads back too.
    const auto text = parseTnc2(toTnc2(*packet));
    FUZZ_CHECK(text.has_value());
    return 0;
}
