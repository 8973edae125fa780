#pragma once
// When two spellings name the same station: APRS compares callsigns without
// regard to letter case, and "-0" is the callsign without an SSID. The
// station and the add-on take the same spellings as their own.

#include <QStringView>

namespace guidepost {

// Same station without regard to case, surrounding white space or a "-0"
// SSID.
bool sameCallsign(QStringView a, QStringView b);

} // namespace guidepost
