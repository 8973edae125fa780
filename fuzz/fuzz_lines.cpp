// The line reader of the stdio and APRS-IS ports: whatever the bytes and
// however they are cut into reads, the lines are those of the whole stream
// split at LF, with a line over the limit dropped whole (its tail never a
// line of its own), and the reader never holds more than one line's worth.
// Some input bytes stand for long runs of themselves, so that short inputs
// reach lines far over the limit.

#include "base/linereader.h"
#include "fuzzcheck.h"
#include "station/codec/packet.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace guidepost;

namespace {

// The lines as the whole stream gives them.
QList<QByteArray> expectedLines(const QByteArray &stream, qsizetype limit, qsizetype *tooLong)
{
    QList<QByteArray> lines;
    *tooLong = 0;
    for (QByteArray piece : stream.split('\n')) {
        if (piece.endsWith('\r'))
            piece.chop(1);
        if (piece.size() > limit)
            ++*tooLong;
        else if (!piece.isEmpty())
            lines << piece;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const qsizetype limit = in.ConsumeBool() ? 4096 : in.ConsumeIntegralInRange<qsizetype>(0, 64);
    QByteArray stream = QByteArray::fromStdString(in.ConsumeRandomLengthString(size));
    for (int runs = in.ConsumeIntegralInRange(0, 3); runs > 0 && !stream.isEmpty(); --runs) {
        const qsizetype at = in.ConsumeIntegralInRange<qsizetype>(0, stream.size() - 1);
        const qsizetype length = in.ConsumeIntegralInRange<qsizetype>(1, 3 * limit + 3);
        stream.insert(at, QByteArray(length, stream.at(at)));
    }

    LineReader reader(limit);
    QList<QByteArray> lines;
    qsizetype pos = 0;
    while (pos < stream.size()) {
        const qsizetype n = in.remaining_bytes() > 0
                                ? in.ConsumeIntegralInRange<qsizetype>(1, 2 * limit + 2)
                                : stream.size() - pos;
        lines += reader.feed(QByteArrayView(stream).sliced(pos, std::min(n, stream.size() - pos)));
        pos += n;
        FUZZ_CHECK(reader.pending() <= limit + 1);
    }
    lines += reader.finish();
    FUZZ_CHECK(reader.pending() == 0);

    qsizetype tooLong = 0;
    FUZZ_CHECK(lines == expectedLines(stream, limit, &tooLong));
    FUZZ_CHECK(reader.dropped() == tooLong);
    for (const QByteArray &line : lines) {
        FUZZ_CHECK(!line.isEmpty() && line.size() <= limit && !line.contains('\n'));
        if (!line.startsWith('#'))
            (void)parseTnc2(line);
    }
    return 0;
}
