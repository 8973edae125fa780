#pragma once
// The station's objects on the air: the live ones (for "?APRSO"), the
// withdrawals repeated twice a minute apart, and per port the objects it
// could not send while it was down: objects are state, not news, so the
// latest plot or kill of each name goes out once the port is up.

#include "station/codec/aprs.h"
#include "station/codec/packet.h"
#include "station/common/stationclock.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace guidepost {

struct ObjectRecord;

class ObjectBeacon
{
public:
    // Sends an object's information field on every port.
    using Transmit = std::function<void(const QByteArray &info)>;

    static constexpr int killCopies = 3;
    static constexpr qint64 killSpacingMs = 60'000;
    // Withdrawals of many objects at once are spread: at most this many
    // withdrawal packets in any window, the rest wait their turn.
    static constexpr int killBurst = 10;
    static constexpr qint64 killBurstWindowMs = 30'000;

    // wall gives the objects' time stamps; without one, clock does.
    ObjectBeacon(StationClock clock, Transmit transmit, WallClock wall = {});

    // Where a withdrawal of an object never plotted is placed.
    void setHome(double latitude, double longitude);

    // Sends the object; a pending withdrawal of the same name stops. False
    // for a blank name.
    bool plot(const ObjectRecord &record);
    // Sends the withdrawal of the object and repeats it later. False for a
    // blank name.
    bool kill(const QString &name);
    // Sends the withdrawals and repeats that are due.
    void tick();
    // The station closes: withdrawals go out at once, no longer spread.
    void closing() { closing_ = true; }
    // The station goes and its callsign with it: every object on the air
    // is withdrawn at once. Their names.
    QStringList withdrawAll();

    // What a station that starts again takes over: the objects on the air
    // and each object as it was last plotted (its withdrawal carries them).
    struct State
    {
        QMap<QString, aprs::Object> live, plotted;
    };
    State state() const { return {live_, plotted_}; }
    void restore(const State &state)
    {
        live_ = state.live;
        plotted_ = state.plotted;
    }

    // The live objects as they go on the air now, by name.
    QList<QByteArray> liveObjects() const;
    // The names of the objects on the air (plotted and not withdrawn).
    QStringList liveNames() const { return live_.keys(); }

    // The object's name of an information field (the 9 characters after
    // ";"), empty when it is no object.
    static QString objectName(const QByteArray &info);
    // Port could not send packet, an object: kept until the port is up
    // (only the latest of each name).
    void keepUnsent(int port, const QString &name, const Packet &packet);
    // An object of that name went out on port: an older one kept is void.
    void sentOn(int port, const QString &name);
    // What port could not send, to go out now it is up.
    QList<Packet> takeUnsent(int port);

    // The object was asked for on a KISS channel of port other than the
    // one its beacons go to: it and its withdrawals go there as well.
    void askedOn(const QString &name, int port, int channel);
    // Those channels of port, for the object's name (empty for none).
    QList<int> channelsAskedOn(const QString &name, int port) const;

private:
    struct KillRepeat
    {
        aprs::Object object;
        int left;
        qint64 due;
    };

    void dropKillRepeats(const QString &name);
    void sendDueKills();
    QDateTime now() const; // on the wall clock

    StationClock clock_;
    WallClock wall_;
    Transmit transmit_;
    double homeLatitude_ = 0;
    double homeLongitude_ = 0;
    QMap<QString, aprs::Object> live_;
    // Each object as it was last plotted: a kill carries its position,
    // symbol and comment even when an earlier kill of the name went out.
    QMap<QString, aprs::Object> plotted_;
    QList<KillRepeat> killRepeats_; // due first copies and repeats
    QList<qint64> killsSent_; // times of the withdrawals sent in the window
    bool closing_ = false;
    QHash<int, QMap<QString, Packet>> unsent_;
    QHash<QString, QList<std::pair<int, int>>> askedOn_; // name -> (port, channel)
};

} // namespace guidepost
