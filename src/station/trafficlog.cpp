#include "station/trafficlog.h"

#include "station/stationlog.h"

#include <QDateTime>

namespace guidepost {

void logTraffic(int port, bool transmitted, const Packet &packet, QString *windowLine)
{
    const QString tnc2 = printableText(toTnc2(packet));
    const QLatin1String way = transmitted ? QLatin1String("TX") : QLatin1String("RX");
    qCInfo(lcStationTraffic).noquote() << QStringLiteral("port %1 %2 %3").arg(port).arg(way, tnc2);
    if (windowLine)
        *windowLine = QStringLiteral("%1  port %2  %3  %4")
                          .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                          .arg(port)
                          .arg(way, tnc2);
}

} // namespace guidepost
