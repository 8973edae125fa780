/*
 * Passes an add-on's calls on to the station and raises the station's events on the add-on objects
 * alive. An object attaches itself when made and detaches when destroyed, and once the station is
 * gone its calls return an empty text, null or false. A packet heard is added to the shared data
 * before DataAvailable is raised, so a handler that reads the data at once finds it there.
 */
#include "station/stationaddon.h"

#include "station/codec/aprs.h"
#include "station/codec/packet.h"
#include "station/parts/screening.h"
#include "station/station.h"
#include "station/stationmap.h"

#include <QScopedValueRollback>

namespace guidepost {

StationAddOn::StationAddOn(Station *station)
    : station_(station)
{
    station_->attach(this);
}

StationAddOn::~StationAddOn()
{
    // An add-on may outlive the station: the QPointer then reads null and there is no list left to
    // leave.
    if (station_)
        station_->detach(this);
}

QString StationAddOn::GetData()
{
    return station_ ? station_->dataLines() : QString();
}

UivMap *StationAddOn::GetMap()
{
    return station_ ? station_->map() : nullptr;
}

bool StationAddOn::PlotObject(UivObject &record)
{
    return station_ && station_->plotObject(record.values());
}

bool StationAddOn::KillObject(QString &name, qint32)
{
    return station_ && station_->killObject(name);
}

bool StationAddOn::SendMessage(QString &callsign, QString &path, qint16 &port, QString &,
                               const QString &text)
{
    return station_ && station_->sendMessage(callsign, path, port, text);
}

void StationAddOns::heard(int port, const Packet &packet)
{
    writeDataLine(data_, port, packet);
    forEach([](StationAddOn *a) { Q_EMIT a->DataAvailable(); });
}

void StationAddOns::hostClosing()
{
    forEach([](StationAddOn *a) { Q_EMIT a->UIView32IsClosing(); });
}

bool StationAddOns::remoteCommand(int port, const Packet &packet, const QString &text,
                                  const QString &back)
{
    QString strCallsign = packet.source;
    QString strEffective = packet.path.join(u',');
    QString strReturn = back;
    qint16 intPort = qint16(port);
    QString strType = QStringLiteral("A");
    QString strText = text;
    bool blnDoneIt = false;
    // The rollback puts the former asker back when the event returns, so a command handled inside
    // another does not wipe the outer one's.
    const QScopedValueRollback asking(
        asker_, Asker{packet.source, back,
                      aprs::parseMessage(packet.info).value_or(aprs::Message()).numbered()});
    forEach([&](StationAddOn *a) {
        Q_EMIT a->NotifyRemoteCommand(strCallsign, strEffective, strReturn, intPort, strType,
                                      strText, blnDoneIt);
    });
    return blnDoneIt;
}

} // namespace guidepost
