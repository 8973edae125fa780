#pragma once
// The web console's Traffic page: the packets heard and sent lately, from
// the history or, while it is off, from the recorder's recent list.

#include <QJsonObject>

class QHttpServer;

namespace guidepost {

class History;
class HistoryRecorder;
class WebGuard;
struct DecodedPacket;
struct PacketRecord;

// A packet as the Traffic page and its live feed show it.
// A packet as the Traffic page and its live feed show it: the line as it
// was, and what it says.
QJsonObject packetJson(const PacketRecord &r);
QJsonObject packetJson(const PacketRecord &r, const DecodedPacket &decoded);

// GET /api/traffic?call=&type=&before=&limit=
void addTrafficRoutes(QHttpServer &server, const WebGuard &guard, const HistoryRecorder &recorder,
                      History *history);

} // namespace guidepost
