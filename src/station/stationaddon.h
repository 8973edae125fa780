#pragma once
// The host's add-on object as the station serves it, and the add-on
// objects alive, which hear the host's events.

#include "base/host.h"

#include <QList>
#include <QPointer>
#include <QString>

namespace guidepost {

class Station;
struct Packet;

class StationAddOn : public UivAddOn
{
public:
    explicit StationAddOn(Station *station);
    ~StationAddOn() override;

    QString GetData() override;
    UivMap *GetMap() override;
    bool PlotObject(UivObject &record) override;
    bool KillObject(QString &name, qint32 zero) override;
    bool SendMessage(QString &callsign, QString &path, qint16 &port, QString &messType,
                     const QString &text) override;

private:
    QPointer<Station> station_;
};

class StationAddOns
{
public:
    void attach(StationAddOn *addOn) { list_ << addOn; }
    void detach(StationAddOn *addOn) { list_.removeAll(addOn); }

    // The data lines of the packets heard, which GetData returns.
    QString data() const { return data_; }

    // The events, raised on each add-on alive at the start unless an
    // earlier one's handler removed it. A packet heard adds its data line.
    void heard(int port, const Packet &packet);
    void hostClosing();
    // A message to the station: true when an add-on answered it.
    bool remoteCommand(int port, const Packet &packet, const QString &text, const QString &back);

    // While a message is handed over: its sender, the road its ack took,
    // and whether it carried a number (empty callsign otherwise).
    struct Asker
    {
        QString callsign;
        QString back;
        bool numbered = true;
    };
    const Asker &asker() const { return asker_; }

private:
    template<typename F> void forEach(F f)
    {
        const QList<StationAddOn *> list = list_;
        for (StationAddOn *a : list)
            if (list_.contains(a))
                f(a);
    }

    QList<StationAddOn *> list_;
    QString data_;
    Asker asker_;
};

} // namespace guidepost
