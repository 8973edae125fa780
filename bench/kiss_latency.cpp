// Query to first reply frame, from outside: plays a KISS TNC on loopback
// for a separate guidepostd process (2001 objects, the traffic log on) and
// times one-answer queries from ever new senders, first alone, then with
// silent askers preloaded: stations that asked "?SHOP" (35 answers) and
// never ack. Prints p50 and p99 of the first reply frame (the ack) and of
// the first answer frame (the info text) for each phase.
//
//   kiss_latency GUIDEPOSTD [QUERIES] [SILENT] [GAP_MS] [fewer]
//
// QUERIES per phase (default 300, at most 333: each asks a name of its own); SILENT askers (default
// 40). The silent askers come in two kinds, one phase each: numbered messages
// ("?SHOP{12") and the reply-ack form ("?SHOP{AB}"). The queries alone are
// timed twice: back to back (warm caches) and GAP_MS apart (default 100), as
// a radio channel spaces them, so that the daemon's caches go cold between
// queries as they do on the air. Exits non-zero when a p99 of the first
// reply frame of a back-to-back phase is 1 ms or more. "fewer" gives the
// daemon only the objects the queries ask for (1035 instead of 2001): the
// peer that shows what the store's size costs.

#include "benchfolders.h"
#include "station/codec/ax25.h"
#include "station/codec/kiss.h"
#include "station/codec/packet.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace guidepost;

namespace {

const QByteArray station = "DL0GP";

// A callsign of its own for every index.
QByteArray sender(int i, char lead)
{
    QByteArray s = "D";
    s += lead;
    s += char('1' + i % 9);
    i /= 9;
    for (int k = 0; k < 3; ++k, i /= 26)
        s += char('A' + i % 26);
    return s;
}

QByteArray addressee(const QByteArray &call)
{
    return ':' + call.leftJustified(9, ' ') + ':';
}

struct Tnc
{
    QTcpSocket *socket = nullptr;
    kiss::Decoder decoder;
    std::vector<QByteArray> pending; // info fields of frames read, not yet taken

    void send(const QByteArray &tnc2)
    {
        socket->write(kiss::encode(*ax25::encodeUiFrame(*parseTnc2(tnc2))));
        socket->flush();
    }
    // Reads what is there, waiting at most ms for the first bytes.
    bool read(int ms)
    {
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(ms))
            return false;
        for (const kiss::Frame &f : decoder.feed(socket->readAll()))
            if (const auto p = ax25::decodeUiFrame(f.data))
                pending.push_back(p->info);
        return true;
    }
    // Reads until nothing comes for quietMs.
    void drain(int quietMs)
    {
        while (read(quietMs))
            pending.clear();
        pending.clear();
    }
};

struct Figures
{
    std::vector<double> ack, answer;
};

double pct(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[size_t(p * double(v.size() - 1))];
}

// One-answer queries ("?PLACE1xxx", a name no other begins with) from new
// senders; each waits for its ack and its text. (The object follows the
// text unless the withdrawal list is full, as it gets with silent askers.)
bool measure(Tnc &tnc, int queries, int firstName, char lead, Figures &out, int gapMs = 0)
{
    for (int i = 0; i < queries; ++i) {
        if (gapMs > 0) {
            QThread::msleep(gapMs);
            while (tnc.read(0)) // the object and anything else sent meanwhile
                tnc.pending.clear();
        }
        const QByteArray from = sender(i, lead);
        const QByteArray name = "PLACE" + QByteArray::number(firstName + i);
        const QByteArray mine = addressee(from);
        QElapsedTimer t;
        t.start();
        tnc.send(from + ">APRS,WIDE1-1*:" + addressee(station) + '?' + name + '{'
                 + QByteArray::number(i % 99 + 1));
        bool ack = false, answer = false;
        while (!(ack && answer)) {
            const qint64 left = 3000 - t.elapsed();
            if (left <= 0 || !tnc.read(int(left))) {
                std::fprintf(stderr, "query %d (%s): no complete reply\n", i, name.constData());
                return false;
            }
            const double us = double(t.nsecsElapsed()) / 1000.0;
            for (const QByteArray &info : tnc.pending) {
                if (info.startsWith(mine)) {
                    const bool isAck = info.mid(mine.size()).startsWith("ack");
                    if (isAck && !ack) {
                        ack = true;
                        out.ack.push_back(us);
                    } else if (!isAck && !answer) {
                        answer = true;
                        out.answer.push_back(us);
                    }
                }
            }
            tnc.pending.clear();
        }
    }
    return true;
}

void print(const char *phase, const Figures &f)
{
    std::printf("%-28s ack p50 %7.1f us  p99 %7.1f us | answer p50 %7.1f us  p99 %7.1f us\n", phase,
                pct(f.ack, 0.5), pct(f.ack, 0.99), pct(f.answer, 0.5), pct(f.answer, 0.99));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: kiss_latency GUIDEPOSTD [QUERIES] [SILENT] [GAP_MS] [fewer]\n");
        return 2;
    }
    const QString daemon = QString::fromLocal8Bit(argv[1]);
    const int queries = std::clamp(argc > 2 ? atoi(argv[2]) : 300, 10, 333);
    const int silent = std::clamp(argc > 3 ? atoi(argv[3]) : 40, 0, 500);
    const int gapMs = std::clamp(argc > 4 ? atoi(argv[4]) : 100, 1, 10000);
    const bool fewer = argc > 5 && std::strcmp(argv[5], "fewer") == 0;

    QTemporaryDir dir;
    QString d, h;
    if (!bench::writeBenchFolders(dir.path(), &d, &h, fewer))
        return 1;

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    QProcess process;
    process.setStandardErrorFile(dir.path() + QStringLiteral("/log.txt"));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(daemon, {QStringLiteral("--dir"), d, QStringLiteral("--host-dir"), h,
                           QStringLiteral("--port"),
                           QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(server.serverPort())});
    if (!process.waitForStarted() || !server.waitForNewConnection(10000)) {
        std::fprintf(stderr, "guidepostd did not connect\n");
        return 1;
    }
    Tnc tnc;
    tnc.socket = server.nextPendingConnection();
    tnc.socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    tnc.drain(500); // the service object

    int status = 0;
    auto phase = [&](const char *title, int firstName, char lead, int gap = 0) {
        Figures f;
        if (!measure(tnc, queries, firstName, lead, f, gap)) {
            status = 1;
            return;
        }
        print(title, f);
        if (gap == 0 && pct(f.ack, 0.99) >= 1000.0)
            status = 1;
    };
    phase("alone, back to back", 1000, 'A');
    const QByteArray spaced = "alone, " + QByteArray::number(gapMs) + " ms apart";
    // The same names again, asked by senders of their own.
    phase(spaced.constData(), 1000, 'E', gapMs);
    // The silent askers: each gets its ack, three messages out and 32 waiting.
    const char *forms[] = {"numbered", "reply-ack"};
    for (int kind = 0; kind < 2 && silent > 0; ++kind) {
        for (int i = 0; i < silent; ++i) {
            const QByteArray number = kind == 0 ? QByteArray::number(i % 99 + 1)
                                                : "A" + QByteArray(1, char('A' + i % 26)) + "}";
            tnc.send(sender(i, char('Q' + kind)) + ">APRS,WIDE1-1*:" + addressee(station) + "?SHOP{"
                     + number);
        }
        tnc.drain(300);
        const QByteArray title = QByteArray::number(silent) + " silent askers, " + forms[kind];
        phase(title.constData(), 1000 + (kind + 1) * queries, char('B' + kind));
    }
    process.terminate();
    process.waitForFinished(10000);
    if (status != 0) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "guidepostd's log: %s/log.txt\n", qPrintable(dir.path()));
    }
    return status;
}
