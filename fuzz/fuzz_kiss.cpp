// KISS framing: a byte stream cut anywhere gives the frames of the whole
// stream, and every frame encoded comes back unchanged.

#include "fuzzcheck.h"
#include "station/codec/kiss.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace guidepost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stream = fuzz::bytesOf(data, size);
    kiss::Decoder whole;
    const QList<kiss::Frame> frames = whole.feed(stream);
    for (const kiss::Frame &f : frames)
        FUZZ_CHECK(f.data.size() <= kiss::maxFrame);

    // The same stream in pieces whose sizes the input chooses.
    FuzzedDataProvider in(data, size);
    kiss::Decoder pieces;
    QList<kiss::Frame> again;
    qsizetype pos = 0;
    while (pos < stream.size()) {
        const qsizetype n = in.ConsumeIntegralInRange<qsizetype>(1, 64);
        again += pieces.feed(stream.mid(pos, n));
        pos += n;
    }
    FUZZ_CHECK(again.size() == frames.size());
    FUZZ_CHECK(pieces.dropped() == whole.dropped());
    for (qsizetype i = 0; i < frames.size(); ++i) {
        FUZZ_CHECK(again.at(i).data == frames.at(i).data);
        FUZZ_CHECK(again.at(i).channel == frames.at(i).channel);
    }

    if (stream.size() <= kiss::maxFrame) {
        const int channel = size ? data[0] & 0x0F : 0;
        kiss::Decoder back;
        const QList<kiss::Frame> one = back.feed(kiss::encode(stream, channel));
        FUZZ_CHECK(one.size() == 1);
        FUZZ_CHECK(one.at(0).data == stream);
        FUZZ_CHECK(one.at(0).channel == channel);
        FUZZ_CHECK(one.at(0).command == kiss::dataFrame);
    }
    return 0;
}
