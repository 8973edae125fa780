/*
 * Turns the packets a station logs and the queries an add-on answers into records, counted and
 * held in memory and passed to the history when there is one. packetLogged gathers the names of
 * objects sent since the last packet heard; the handler in watchAddOn takes that list as the
 * answer to a finished query, so both depend on events arriving in order.
 */
#include "history/historyrecorder.h"

#include "base/host.h"
#include "base/text.h"
#include "station/codec/aprs.h"
#include "station/codec/packet.h"
#include "station/station.h"

namespace guidepost {

HistoryRecorder::HistoryRecorder(Station &station, History *history, QObject *parent)
    : QObject(parent)
    , history_(history)
{
    watchStation(station);
}

void HistoryRecorder::watchStation(Station &station)
{
    // On the first call the link is empty and this does nothing; later it keeps a station watched
    // twice from having its packets recorded twice.
    disconnect(stationLink_);
    stationLink_ = connect(&station, &Station::packetLogged, this, &HistoryRecorder::packetLogged);
}

PacketRecord HistoryRecorder::recordOf(int port, bool transmitted, const Packet &packet)
{
    PacketRecord r;
    r.time = QDateTime::currentDateTimeUtc();
    r.port = port;
    r.transmitted = transmitted;
    r.source = packet.source;
    if (const auto m = aprs::parseMessage(packet.info))
        r.addressee = m->addressee;
    r.text = QString::fromUtf8(toTnc2(packet));
    return r;
}

void HistoryRecorder::packetLogged(int port, bool transmitted, const Packet &packet)
{
    const PacketRecord r = recordOf(port, transmitted, packet);
    ++(transmitted ? sent_ : received_)[port];
    if (transmitted) {
        // In an APRS object report a nine-character name follows ';', then '*' for a live object;
        // a killed one has '_' there and is not listed.
        if (packet.info.startsWith(';') && packet.info.size() >= 11 && packet.info.at(10) == '*')
            objectsSinceReceived_ << trimSpaces(QString::fromUtf8(packet.info.mid(1, 9)));
    } else {
        objectsSinceReceived_.clear();
    }
    recent_.append(r);
    if (recent_.size() > recentKept)
        recent_.removeFirst();
    if (history_)
        history_->addPacket(r);
    Q_EMIT packetRecorded(r);
}

void HistoryRecorder::watchAddOn(UivAddOn *addOn)
{
    if (!addOn)
        return;
    connect(
        addOn, &UivAddOn::NotifyRemoteCommand, this,
        [this](QString &callsign, QString &, QString &, qint16 &, QString &, QString &text,
               bool &done) {
            // The add-on sets done through the reference, so it can be read here only with a
            // direct connection, during the emit.
            if (!done)
                return;
            QueryRecord q;
            q.time = QDateTime::currentDateTimeUtc();
            q.sender = callsign;
            q.command = trimSpaces(text).toUpper().left(20);
            q.objects = objectsSinceReceived_;
            objectsSinceReceived_.clear();
            ++queries_[q.command];
            if (history_)
                history_->addQuery(q);
            Q_EMIT queryRecorded(q);
        },
        Qt::DirectConnection);
}

QList<PacketRecord> HistoryRecorder::recent(int limit, const QString &callsign) const
{
    QList<PacketRecord> out;
    const QString call = callsign.trimmed().toUpper();
    // Walks from the newest and prepends: of A, B, C a limit of 2 gives B, C, oldest first.
    for (qsizetype i = recent_.size() - 1; i >= 0 && out.size() < limit; --i) {
        const PacketRecord &r = recent_.at(i);
        if (call.isEmpty() || r.source.toUpper() == call || r.addressee.toUpper() == call)
            out.prepend(r);
    }
    return out;
}

} // namespace guidepost
