#pragma once
// The web console's Traffic page: the packets heard and sent lately, from
// the history or, while it is off, from the recorder's recent list.

#include <QJsonObject>

namespace guidepost {

class History;
class HistoryRecorder;
class WebRoutes;
struct DecodedPacket;
struct PacketRecord;

// A packet as the Traffic page and its live feed show it: the line as it
// was, and what it says.
QJsonObject packetJson(const PacketRecord &r);
QJsonObject packetJson(const PacketRecord &r, const DecodedPacket &decoded);

// GET /api/traffic?call=&type=&before=&limit= from reader (the history's
// connection of the web's thread), or from the recorder without a history.
void addTrafficRoutes(WebRoutes &routes, const HistoryRecorder &recorder, History *writer,
                      History *reader);

// The rows writer holds are written first, on the station's thread, so that
// a page shows every packet up to now. False when the station is busy.
bool writeHistoryNow(WebRoutes &routes, History *writer, History *reader);

} // namespace guidepost
