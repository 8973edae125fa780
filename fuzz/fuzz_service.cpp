// The information service: any received data line, any message to the
// station, and the minute ticks between them, against a store of a few
// objects. Replies stay within what the host can carry and the withdrawal
// list within its places.

#include "fuzzcheck.h"
#include "service/infoservice.h"
#include "support/recordinghost.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <memory>

using namespace guidepost;

namespace {

// Runs one information service through a sequence of calls that the input bytes choose, with a
// recording host in place of a real one. World is built on the first input and lives for the whole
// run. Each step feeds the service a data line, a remote command or timer ticks, then checks that
// its two counts are within capacity.
struct World
{
    Settings settings;
    ObjectStore store;
    test::RecordingHost host;
    HostObjects objects;
    // Declared last, so it is destroyed first, while the settings, store and host objects it was
    // made from still exist.
    std::unique_ptr<InfoService> service;

    World()
    {
        settings.CALLSIGN = QStringLiteral("DL0GP");
        // SHOP is also the start of SHOP1, so a text can match one name whole and another in part.
        const char *names[] = {"BANK", "CAFE", "SHOP", "SHOP1", "ZOO"};
        for (const char *n : names) {
            InfoObject o;
            o.name = QLatin1String(n);
            o.text = QStringLiteral("Info for ") + o.name;
            o.latText = QStringLiteral("5241.00N");
            o.lonText = QStringLiteral("00230.00W");
            store.add(o);
        }
        objects.mUIV = host.newAddOn();
        objects.mUivMap = objects.mUIV->GetMap();
        objects.mUivPlot = host.newAddOn();
        objects.mUivObject = host.newObject();
        service = std::make_unique<InfoService>(settings, store, objects);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static auto world = std::make_unique<World>();
    World &w = *world;
    // Only the host is cleared; what the service and store hold carries over from the input
    // before.
    w.host.clear();
    FuzzedDataProvider in(data, size);
    // Each pass takes at least one byte for the choice of call, so the loop ends.
    while (in.remaining_bytes() > 0) {
        const int what = in.ConsumeIntegralInRange<int>(0, 3);
        const std::string raw = in.ConsumeRandomLengthString(300);
        const QString text = QString::fromLatin1(raw.data(), qsizetype(raw.size()));
        switch (what) {
        case 0:
            w.service->parseAPRSData(text);
            break;
        case 1: {
            QString call = QStringLiteral("DL1ABC-7"), eff = QStringLiteral("WIDE1-1"),
                    ret = QStringLiteral("WIDE1-1"), type = QStringLiteral("A"), msg = text;
            qint16 port = qint16(in.ConsumeIntegralInRange<int>(-1, 10));
            bool done = false;
            w.service->mUIV_NotifyRemoteCommand(call, eff, ret, port, type, msg, done);
            break;
        }
        case 2:
            w.service->timer3Tick();
            w.service->timer4Tick();
            break;
        default:
            w.service->timer2Tick();
            break;
        }
        // Checked inside the loop, so a count out of range stops the run right after the step that
        // caused it.
        FUZZ_CHECK(w.service->withdrawalCount >= 0
                   && w.service->withdrawalCount <= InfoService::capacity);
        FUZZ_CHECK(w.service->commandCount >= 0
                   && w.service->commandCount <= InfoService::capacity);
    }
    return 0;
}
