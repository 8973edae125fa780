// The station's TNC2 text reader: a packet read from any line is written
// back as a line that reads as the same packet.

#include "fuzzcheck.h"
#include "station/codec/packet.h"

using namespace guidepost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray line = fuzz::bytesOf(data, size);
    const auto packet = parseTnc2(line);
    (void)cleanInfo(line);
    if (!packet)
        return 0;
    FUZZ_CHECK(!packet->source.isEmpty() && !packet->destination.isEmpty());
    const QByteArray again = toTnc2(*packet);
    const auto reread = parseTnc2(again);
    FUZZ_CHECK(reread.has_value());
    FUZZ_CHECK(*reread == *packet);
    return 0;
}
