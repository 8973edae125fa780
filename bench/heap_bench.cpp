// Heap after a flood of distinct senders: the information point as
// guidepostd runs it (program folder, station, service, 2001 objects) on a
// loopback port, with the station's clock in the benchmark's hand. Each of
// SENDERS new stations asks one one-answer name (acked, answered with a
// text and an object); then 31 minutes of station clock pass, one tick a
// second. Prints the heap in use (mallinfo2) idle, after the flood and
// after the 31 minutes, and the resident size after a malloc_trim.
//
//   heap_bench [SENDERS] [plain|reply-ack]
//
// Exits non-zero when the heap after the 31 minutes is 2 MB or more above
// the idle figure.

#include "benchfolders.h"
#include "core/logprompter.h"
#include "core/options.h"
#include "core/runtime.h"
#include "station/codec/packet.h"
#include "station/ports/loopbackport.h"
#include "station/station.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <malloc.h>

using namespace guidepost;

namespace {

double heapMb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / 1e6; // small chunks and mapped ones
}

double rssMb()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? double(fields.at(1).toLongLong()) * 4096.0 / 1e6 : 0.0;
}

QByteArray sender(int i)
{
    QByteArray s = "D";
    s += char('A' + i % 26);
    i /= 26;
    s += char('0' + i % 10);
    i /= 10;
    for (int k = 0; k < 3; ++k, i /= 26)
        s += char('A' + i % 26);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("guidepost.*=false"));
    QCoreApplication app(argc, argv);
    const int senders = argc > 1 ? std::max(1, atoi(argv[1])) : 300'000;
    const bool replyAck = argc > 2 && std::strcmp(argv[2], "reply-ack") == 0;

    QTemporaryDir dir;
    QString d, h;
    if (!bench::writeBenchFolders(dir.path(), &d, &h))
        return 1;

    const Options options = parseOptions({QStringLiteral("guidepostd"), QStringLiteral("--dir"), d,
                                          QStringLiteral("--host-dir"), h, QStringLiteral("--port"),
                                          QStringLiteral("loopback")},
                                         QString());
    Runtime runtime(options);
    LogPrompter prompter;
    QString error;
    if (!runtime.start(prompter, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Station &station = runtime.station();
    qint64 now = QDateTime::fromString(QStringLiteral("2024-03-09T12:00:00Z"), Qt::ISODate)
                     .toMSecsSinceEpoch();
    station.setClock([&now] { return QDateTime::fromMSecsSinceEpoch(now, Qt::UTC); });
    LoopbackPort *port = station.loopback();
    auto pass = [&](int seconds) {
        for (int s = 0; s < seconds; ++s) {
            now += 1000;
            station.tick();
        }
        QCoreApplication::processEvents();
    };
    pass(2);
    const double idle = heapMb(), idleRss = rssMb();

    for (int i = 0; i < senders; ++i) {
        // One-answer names (PLACE1000 ... PLACE1999), a new sender each time,
        // ten queries a station-clock second.
        const QByteArray number = replyAck ? QByteArray("AB}") : QByteArray::number(i % 99 + 1);
        const QByteArray tnc2 = sender(i) + ">APRS,WIDE1-1*::DL0GP    :?PLACE"
                                + QByteArray::number(1000 + i % 1000) + '{' + number;
        port->injectNow(*parseTnc2(tnc2));
        if (i % 10 == 9)
            pass(1);
    }
    const double flooded = heapMb(), floodedRss = rssMb();
    pass(31 * 60);
    const double after = heapMb(), afterRss = rssMb();

    std::printf("%d %s senders: heap idle %.1f MB, after the flood %.1f MB, 31 min later %.1f MB "
                "(%+.1f MB); resident %.1f / %.1f / %.1f MB\n",
                senders, replyAck ? "reply-ack" : "plain", idle, flooded, after, after - idle,
                idleRss, floodedRss, afterRss);
    return after - idle < 2.0 ? 0 : 1;
}
