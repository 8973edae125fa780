#pragma once
// The station: our stand-in for the host program. It implements the host's
// three objects for the add-on (stationaddon), moves packets through its
// ports (ports/portset: TNC2 pipe, KISS over TCP or serial, APRS-IS,
// loopback) and holds the map. The host's APRS work is done by its parts
// (heard list, message queue, copy gate, object beacon, hand-over, query
// responder); stationinput takes what a port hears to them, stationoutput
// what they send to the ports, and the station wires them together.

#include "base/host.h"
#include "station/parts/heardstations.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace guidepost {

class StationAddOn;
class StationMap;
class LoopbackPort;
class StationPort;
struct Packet;
struct PortState;
struct StationSettings;

// A message of ours still waiting for its ack (copies 0: not sent yet).
struct WaitingMessage
{
    QString addressee;
    QString number;
    QString text;
    int port = 0;
    int copies = 0;
};

// What a station hands to the one that replaces it (a restart after its
// settings changed): opaque to all but the station.
struct StationCarry;

// What the station counted since it opened, for monitoring.
struct StationCounters
{
    quint64 acksReceived = 0;
    quint64 acksSent = 0;
    quint64 retries = 0;
    quint64 givenUp = 0;
    quint64 loopGuardRefused = 0; // messages acked and not handed to the add-on
};

// One of the station's tables kept per sender, for monitoring: its entries
// now, and those dropped to keep its size bound since the station opened.
struct SenderTable
{
    const char *name; // "heard", "hand_over", "message_peers", ...
    qint64 entries = 0;
    quint64 dropped = 0;
};

class Station : public QObject, public HostFactory
{
    Q_OBJECT
public:
    explicit Station(QObject *parent = nullptr);
    ~Station() override;

    // hostFolder ends in "/" and holds uiview32.ini. portDescriptions, when not
    // empty, replace the configured ports for this run. Returns false with
    // error set when the station cannot start.
    bool open(const QString &hostFolder, const QStringList &portDescriptions, QString *error);

    std::unique_ptr<UivAddOn> newAddOn() override;
    std::unique_ptr<UivObject> newObject() override;

    StationMap *map();
    LoopbackPort *loopback(); // nullptr when no loopback port is open
    // The map changed where its own watch does not see it (a calibration
    // written anew for the same image, a station started again): the add-on
    // hears MapHasChanged.
    void mapChanged();

    // The host closes: UIView32IsClosing is raised on the add-on objects.
    void closeHost();

    // Before the station is replaced: copies held back go out, and when
    // the next station's callsign differs, everything on the air is
    // withdrawn under this one's. What is left for the next station (the
    // objects on the air, messages waiting their turn) is returned.
    std::shared_ptr<StationCarry> handOver(const QString &nextCallsign);
    // Takes over from the station before (after open()).
    void takeOver(const StationCarry &carry);

    QString callsign() const;
    const StationSettings &settings() const;
    QList<StationPort *> ports() const;
    // For monitoring: messages waiting for an ack, the names of the objects
    // on the air (plotted and not killed), and the counters.
    QList<WaitingMessage> waitingMessages() const;
    QStringList objectsOnAir() const;
    StationCounters counters() const;
    QList<SenderTable> senderTables() const;
    // The stations heard, the latest first.
    QList<HeardStation> heardStations() const;

    // What the host does for an add-on: the data lines heard so far, an
    // object plotted or killed, a message sent.
    QString dataLines() const;
    bool plotObject(const ObjectRecord &record);
    bool killObject(const QString &name);
    bool sendMessage(const QString &callsign, const QString &path, int port, const QString &text);

    // The clock the station's timing runs on (UTC); tests set their own and
    // call tick() instead of waiting.
    void setClock(std::function<QDateTime()> clock);
    // The same with the wall clock (time stamps) and the clock of intervals
    // apart, as when the system clock is stepped.
    void setClocks(std::function<QDateTime()> wall, std::function<qint64()> intervals);
    // Sends what is due: message retries, kill repeats, copies held back
    // because an identical one went out less than 30 s before.
    void tick();
    // Sends every copy held back at once, and on a port that reaches no
    // network the first copy of every message still waiting for its turn
    // (the station is about to close).
    void flushHeldBack();
    // Waits (bounded) until every port has passed on what was transmitted.
    void flushPorts();

    // What the station does with a packet heard on a port, and its
    // transmissions; public for the windows and tests.
    void handleReceived(int port, Packet packet);
    // Transmits from the station's callsign on one port, or on every port
    // when port is 0 or names no port.
    void transmit(int port, const QString &path, const QByteArray &info);

Q_SIGNALS:
    // One line per packet received or transmitted, for the Traffic window.
    void traffic(const QString &line);
    // Every packet received or transmitted, for the history.
    void packetLogged(int port, bool transmitted, const Packet &packet);
    // The loop guard held back a message heard on port; line says why.
    void messageRefused(int port, const QString &line);
    // A port's state changed (its text: "connected to ...", "...;
    // reconnecting in 4 s", ...).
    void portStateChanged(int port, const guidepost::PortState &state);

protected:
    // A new listener of traffic or packetLogged is noted at once; the tick
    // asks isSignalConnected, so that one gone is noticed within a second.
    // Asking for every packet would cost it a twentieth of its time.
    void connectNotify(const QMetaMethod &signal) override;

private:
    // The add-on objects alive, which hear the host's events.
    friend class StationAddOn;
    void attach(StationAddOn *addOn);
    void detach(StationAddOn *addOn);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace guidepost
