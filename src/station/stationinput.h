#pragma once
// What the station does with a packet heard: it is screened, its sender
// noted in the heard list, its data line handed to the add-ons, and a
// message to the station or a general query answered; a reply goes out
// where the packet was heard.

#include "station/codec/packet.h"

#include <functional>

namespace guidepost {

class HandOver;
class HeardStations;
class QueryResponder;
class StationAddOns;
class StationOutput;
struct StationSettings;

class StationInput
{
public:
    // Every packet heard, as it is cleaned, before it is screened.
    using Logged = std::function<void(int port, const Packet &packet)>;

    StationInput(const StationSettings &settings, HeardStations &heard, StationAddOns &addOns,
                 HandOver &handOver, QueryResponder &queries, StationOutput &output, Logged logged);

    void handle(int port, Packet packet);

private:
    const StationSettings &settings_;
    HeardStations &heard_;
    StationAddOns &addOns_;
    HandOver &handOver_;
    QueryResponder &queries_;
    StationOutput &output_;
    Logged logged_;
};

} // namespace guidepost
