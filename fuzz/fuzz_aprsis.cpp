// The APRS-IS line reader: what a server sends, cut anywhere, gives the same
// lines as when it arrives at once, each read as TNC2 text.

#include "fuzzcheck.h"
#include "station/aprsisport.h"
#include "station/packet.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace guidepost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stream = fuzz::bytesOf(data, size);
    FuzzedDataProvider in(data, size);
    QByteArray pending;
    QList<QByteArray> lines;
    qsizetype pos = 0;
    while (pos < stream.size()) {
        const qsizetype n = in.ConsumeIntegralInRange<qsizetype>(1, 512);
        pending += stream.mid(pos, n);
        pos += n;
        lines += AprsIsPort::takeLines(pending);
        FUZZ_CHECK(!pending.contains('\n'));
        FUZZ_CHECK(pending.size() <= 4096 + 512);
    }
    for (const QByteArray &line : lines) {
        FUZZ_CHECK(!line.isEmpty() && !line.contains('\n'));
        if (!line.startsWith('#'))
            (void)parseTnc2(line);
    }
    // Short lines arriving at once are the same lines.
    if (stream.size() <= 4096) {
        QByteArray all = stream;
        FUZZ_CHECK(AprsIsPort::takeLines(all) == lines);
    }
    return 0;
}
