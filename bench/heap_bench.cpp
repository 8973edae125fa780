// Heap after a flood of distinct senders: the information point as
// guidepostd runs it (program folder, station, service, 2001 objects) on a
// loopback port, with the station's clock in the benchmark's hand. Each of
// SENDERS new stations asks one one-answer name (acked, answered with a
// text and an object); then 31 minutes of station clock pass, one tick a
// second. Prints the heap in use (mallinfo2) idle, after the flood and
// after the 31 minutes, the resident size after a malloc_trim, and the
// peak resident size of the process (VmHWM).
//
//   heap_bench [SENDERS] [plain|reply-ack|acking] [PER_SECOND]
//
// PER_SECOND new senders a station-clock second (10 unless given; 170
// puts 300,000 senders within 30 minutes). Acking senders ack each of our
// replies (numbered, as a person's radio does); every one of them must be
// answered.
//
// Exits non-zero when the peak resident size reaches 64 MB, when the heap
// after the 31 minutes is 5 MB or more above the idle figure (the heard
// list keeps its 10,000 latest stations for a day, some 2 MB), or when a
// sender that acks went unanswered.

#include "benchfolders.h"
#include "core/logprompter.h"
#include "core/options.h"
#include "core/runtime.h"
#include "station/codec/aprs.h"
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
#include <vector>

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

double peakRssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return double(line.mid(6).trimmed().split(' ').value(0).toLongLong()) * 1024.0 / 1e6;
    return 0;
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

// The i of sender(i), or -1 for a callsign of another form.
int senderIndex(const QString &callsign)
{
    if (callsign.size() != 6 || callsign.at(0) != u'D')
        return -1;
    const int a = callsign.at(1).unicode() - 'A', b = callsign.at(2).unicode() - '0';
    int rest = 0;
    for (int k = 5; k >= 3; --k)
        rest = rest * 26 + (callsign.at(k).unicode() - 'A');
    return (rest * 10 + b) * 26 + a;
}

} // namespace

int main(int argc, char **argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("guidepost.*=false"));
    QCoreApplication app(argc, argv);
    const int senders = argc > 1 ? std::max(1, atoi(argv[1])) : 300'000;
    const bool replyAck = argc > 2 && std::strcmp(argv[2], "reply-ack") == 0;
    const bool acking = argc > 2 && std::strcmp(argv[2], "acking") == 0;
    const int perSecond = argc > 3 ? std::max(1, atoi(argv[3])) : 10;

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
    // Acking senders ack every numbered message of ours, after the packet
    // that drew it has been handled; the senders answered are counted.
    QList<Packet> acks;
    // A bit a sender: a set of callsigns would weigh on the heap measured.
    std::vector<bool> answered(size_t(senders), false);
    int answeredCount = 0;
    QObject::connect(port, &LoopbackPort::transmitted, [&](const Packet &p) {
        const auto m = aprs::parseMessage(p.info);
        const int i = m && m->kind == aprs::Message::Kind::Text ? senderIndex(m->addressee) : -1;
        if (i < 0 || i >= senders)
            return;
        if (!answered[size_t(i)]) {
            answered[size_t(i)] = true;
            ++answeredCount;
        }
        if (acking && m->numbered())
            acks << *parseTnc2(m->addressee.toLatin1() + ">APRS,WIDE1-1*::DL0GP    :ack"
                               + m->number.toLatin1());
    });
    auto sendAcks = [&] {
        while (!acks.isEmpty())
            port->injectNow(acks.takeFirst());
    };
    pass(2);
    const double idle = heapMb(), idleRss = rssMb();

    for (int i = 0; i < senders; ++i) {
        // One-answer names (PLACE1000 ... PLACE1999), a new sender each time,
        // perSecond queries a station-clock second.
        const QByteArray number = replyAck ? QByteArray("AB}") : QByteArray::number(i % 99 + 1);
        const QByteArray tnc2 = sender(i) + ">APRS,WIDE1-1*::DL0GP    :?PLACE"
                                + QByteArray::number(1000 + i % 1000) + '{' + number;
        port->injectNow(*parseTnc2(tnc2));
        sendAcks();
        if (i % perSecond == perSecond - 1) {
            pass(1);
            sendAcks();
        }
    }
    const double flooded = heapMb(), floodedRss = rssMb();
    pass(31 * 60);
    const double after = heapMb(), afterRss = rssMb();

    const char *kind = replyAck ? "reply-ack" : acking ? "acking" : "plain";
    std::printf("%d %s senders, %d a second: heap idle %.1f MB, after the flood %.1f MB, 31 min "
                "later %.1f MB (%+.1f MB); resident %.1f / %.1f / %.1f MB, peak %.1f MB; "
                "%lld answered\n",
                senders, kind, perSecond, idle, flooded, after, after - idle, idleRss, floodedRss,
                afterRss, peakRssMb(), qint64(answeredCount));
    if (acking && answeredCount != senders) {
        std::fprintf(stderr, "%lld senders that ack were not answered\n",
                     qint64(senders - answeredCount));
        return 1;
    }
    return peakRssMb() < 64.0 && after - idle < 5.0 ? 0 : 1;
}
