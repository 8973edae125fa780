// Time from a received KISS frame to the first reply frame on the socket:
// a TNC of our own on loopback sends numbered messages to the station over
// KISS TCP and waits for the ack frame. Prints p50 and p99.
//   build/bench/station_bench [queries]

#include "station/codec/ax25.h"
#include "station/codec/kiss.h"
#include "station/codec/packet.h"
#include "station/ports/port.h"
#include "station/station.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace guidepost;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int queries = argc > 1 ? std::max(100, atoi(argv[1])) : 5000;
    qputenv("QT_LOGGING_RULES", "guidepost.*=false");
    QLoggingCategory::setFilterRules(QStringLiteral("guidepost.*=false"));

    QTemporaryDir host;
    {
        QFile ini(host.path() + QStringLiteral("/uiview32.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n");
    }
    QTcpServer tnc;
    tnc.listen(QHostAddress::LocalHost, 0);
    Station station;
    QString error;
    if (!station.open(host.path() + u'/',
                      {QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(tnc.serverPort())}, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    auto addOn = station.newAddOn(); // a host with its add-on, as in a run
    QTcpSocket *peer = nullptr;
    while (!peer || station.ports().at(0)->state().phase == PortState::Phase::Connecting) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!peer && tnc.hasPendingConnections())
            peer = tnc.nextPendingConnection();
    }
    peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    std::vector<double> micros;
    micros.reserve(size_t(queries));
    kiss::Decoder decoder;
    for (int i = 0; i < queries; ++i) {
        // A different sender each time: every query is new to the station.
        const QByteArray tnc2 = "DL" + QByteArray::number(1 + i % 9) + "A"
                                + QByteArray(1, char('A' + (i / 9) % 26))
                                + QByteArray(1, char('A' + (i / 234) % 26))
                                + ">APRS,WIDE1-1*::DL0GP    :?PING?{"
                                + QByteArray::number(i % 99 + 1);
        const QByteArray frame = kiss::encode(*ax25::encodeUiFrame(*parseTnc2(tnc2)));
        QElapsedTimer t;
        t.start();
        peer->write(frame);
        peer->flush();
        // One event loop carries both ends, as in a run of one process.
        int frames = 0;
        while (frames == 0) {
            QCoreApplication::processEvents();
            frames = int(decoder.feed(peer->readAll()).size());
            if (t.elapsed() > 5000) {
                std::fprintf(stderr, "no reply to query %d\n", i);
                return 1;
            }
        }
        micros.push_back(double(t.nsecsElapsed()) / 1000.0);
        // The rest of the reply (the route message) passes before the next query.
        while (frames < 2 && t.elapsed() < 5000) {
            QCoreApplication::processEvents();
            frames += int(decoder.feed(peer->readAll()).size());
        }
    }
    std::sort(micros.begin(), micros.end());
    auto pct = [&](double p) { return micros[size_t(p * double(micros.size() - 1))]; };
    std::printf("queries %d  p50 %.1f us  p99 %.1f us  max %.1f us\n", queries, pct(0.50),
                pct(0.99), micros.back());
    return pct(0.99) < 1000.0 ? 0 : 1;
}
