#pragma once
// The web console's stations heard: GET /api/heard with each station's last
// packet, port and KISS channel, packet count, last position with distance
// and bearing from the station, and what it asked and was answered.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QHttpServer;

namespace guidepost {

class History;
class Runtime;
class Station;
class WebGuard;
struct Packet;

// The KISS channel each station was last heard on, per port: the history
// keeps no channel.
class HeardChannels : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype maxKept = 10'000;

    explicit HeardChannels(Runtime &runtime, QObject *parent = nullptr);
    // -1 when not heard on a port with channels.
    int channelOf(int port, const QString &callsign) const;

private:
    void watch(Station &station);
    void logged(int port, bool transmitted, const Packet &packet);

    Runtime &runtime_;
    QMetaObject::Connection link_;
    QHash<int, QHash<QString, int>> channels_;
    qsizetype kept_ = 0;
};

struct HeardQuery
{
    QDateTime time;
    QString command;
    QStringList answered; // the info objects sent
};

struct HeardStation
{
    QString callsign;
    QDateTime last;
    int port = 0;
    int channel = -1; // -1: a port without channels, or not known
    int packets = 0;
    QString lastLine;
    std::optional<double> lat, lon; // the last position heard
    QDateTime positionTime;
    QList<HeardQuery> asked; // newest first
};

// The stations heard since `since`, the one heard last first. This reads
// the history; it is the one place to change when the stations come from
// elsewhere.
QList<HeardStation> heardStations(History *history, const HeardChannels &channels,
                                  const QDateTime &since, int limit);

// GET /api/heard?hours=&limit=
void addHeardRoutes(QHttpServer &server, const WebGuard &guard, Runtime &runtime, History *history,
                    const HeardChannels &channels);

} // namespace guidepost
