// Logs as guidepostd does, then holds its thread the way a long step holds
// the event loop (an integrity check, a big import), for as many
// milliseconds as asked:
//   gp_log_holder MS
// One traffic line, an info line and a traffic line again, then the hold.

#include "core/runtime.h"
#include "station/common/stationlog.h"
#include "station/trafficlog.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

using namespace guidepost;

int main(int argc, char **argv)
{
    installLogFormat();
    QCoreApplication app(argc, argv);
    const int ms = argc > 1 ? QByteArray(argv[1]).toInt() : 3000;
    TrafficLog log;
    Packet p = *parseTnc2("DL1ABC>APRS::DL0GP    :?SHOP{1");
    log.log(1, false, p, nullptr);
    qCInfo(lcStation) << "a long step starts";
    p = *parseTnc2("DL0GP>APRS::DL1ABC   :ack1");
    log.log(1, true, p, nullptr);
    QThread::msleep(ulong(ms));
    qCInfo(lcStation) << "the long step ends";
    return 0;
}
