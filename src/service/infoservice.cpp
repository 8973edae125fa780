#include "service/infoservice.h"

#include "service/airtext.h"
#include "service/servicelog.h"

#include <QCoreApplication>
#include <QTimer>

namespace guidepost {

InfoService::InfoService(Settings &settings, ObjectStore &store, HostObjects &host)
    : settings_(settings)
    , store_(store)
    , host_(host)
{
    // The index is read again after each change of the store, in the next
    // pass of the event loop, so that the changes of one pass (reading the
    // file, then sorting it) are read once and no query waits for it. A
    // query before that, or after a change the service did not hear of
    // (signals blocked, no event loop), reads it first: the store counts
    // its changes.
    index_.rebuild(store_);
    QObject::connect(&store_, &ObjectStore::changed, &storeWatch_, [this] {
        if (rebuildPosted_ || !QCoreApplication::instance())
            return;
        rebuildPosted_ = true;
        QTimer::singleShot(0, &storeWatch_, [this] {
            rebuildPosted_ = false;
            commandIndex();
        });
    });
}

const CommandIndex &InfoService::commandIndex()
{
    if (!index_.isCurrent(store_))
        index_.rebuild(store_);
    return index_;
}

bool InfoService::sendMessage(const QString &text)
{
    if (!host_.mUIV) {
        qCWarning(lcService).noquote() << "No host: message to" << requestCallsign << "not sent";
        return false;
    }
    if (host_.mUIV->SendMessage(requestCallsign, requestReturnDigiPath, requestPort,
                                requestMessType, airMessageText(text)))
        return true;
    qCWarning(lcService).noquote()
        << QStringLiteral("The host did not send the message to %1: %2").arg(requestCallsign, text);
    return false;
}

bool InfoService::plotEntry(const InfoObject &entry)
{
    return plotObject(entry.name, float(entry.decimalLat), float(entry.decimalLon),
                      index_.airComment(currentObjectIndex, entry.text));
}

bool InfoService::plotObject(const QString &name, float latitude, float longitude,
                             const QString &airCommentText)
{
    if (!host_.mUivPlot || !host_.mUivObject) {
        qCWarning(lcService).noquote() << "No host: object" << name << "not transmitted";
        return false;
    }
    UivObject &o = *host_.mUivObject;
    o.setObjectName(onAirName(name));
    o.setLatitude(latitude);
    o.setLongitude(longitude);
    o.setComment(airCommentText);
    o.setSymbol(QStringLiteral("?"));
    o.setSymbolTable(QStringLiteral("\\"));
    o.setNumberA(-32768);
    o.setNumberB(-32768);
    o.setFlagA(true);
    if (host_.mUivPlot->PlotObject(o))
        return true;
    qCWarning(lcService).noquote()
        << QStringLiteral("The host did not transmit the object %1").arg(name);
    return false;
}

bool InfoService::killObject(const QString &name)
{
    if (!host_.mUivPlot) {
        qCWarning(lcService).noquote() << "No host: object" << name << "not withdrawn";
        return false;
    }
    QString n = onAirName(name); // the host takes it by reference; the list keeps its own
    if (host_.mUivPlot->KillObject(n, 0))
        return true;
    qCWarning(lcService).noquote()
        << QStringLiteral("The host did not withdraw the object %1").arg(name);
    return false;
}

QString InfoService::onAirName(const QString &name)
{
    QString air = airObjectName(name);
    if (air != name && !namesAdapted_.contains(name)) {
        namesAdapted_.insert(name);
        qCInfo(lcService).noquote()
            << QStringLiteral("The object name \"%1\" goes on the air as \"%2\"").arg(name, air);
    }
    return air;
}

} // namespace guidepost
