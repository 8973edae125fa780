#include "station/stationinput.h"

#include "station/codec/aprs.h"
#include "station/common/stationsettings.h"
#include "station/parts/handover.h"
#include "station/parts/heardstations.h"
#include "station/parts/queryresponder.h"
#include "station/parts/screening.h"
#include "station/stationaddon.h"
#include "station/stationoutput.h"

#include <QScopedValueRollback>

namespace guidepost {

StationInput::StationInput(const StationSettings &settings, HeardStations &heard,
                           StationAddOns &addOns, HandOver &handOver, QueryResponder &queries,
                           StationOutput &output, Logged logged)
    : settings_(settings)
    , heard_(heard)
    , addOns_(addOns)
    , handOver_(handOver)
    , queries_(queries)
    , output_(output)
    , logged_(std::move(logged))
{
}

void StationInput::handle(int port, Packet packet)
{
    packet.info = cleanInfo(std::move(packet.info));
    logged_(port, packet);

    if (!screenHeard(port, packet, settings_.callsign))
        return;
    const Packet &heard = packet;
    heard_.heard(port, heard);
    // Replies go out on the radio (KISS channel) the sender was heard on.
    const QScopedValueRollback replyTo(output_.replyTo, {port, heard.channel});
    addOns_.heard(port, heard);

    // Messages to other stations (most of those heard) are the add-on's
    // alone: only one to the station is read further.
    if (const aprs::MessageForm form = aprs::messageForm(heard.info, settings_.callsign);
        form.isMessage) {
        if (form.toCallsign)
            if (const auto m = aprs::parseMessage(heard.info))
                handOver_.receive(port, heard, *m);
        return;
    }

    if (heard.info.startsWith("?APRS?"))
        queries_.generalQuery(port, heard);
}

} // namespace guidepost
