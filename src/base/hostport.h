#pragma once
// "HOST:PORT" as the station's ports and the web console's listener take
// it: a name or IPv4 address and a TCP port after the last colon, or an
// IPv6 address in brackets ("[::1]:8001").

#include <QString>
#include <QStringView>

#include <optional>

namespace guidepost {

struct HostPort
{
    QString host;
    quint16 port = 0;
};

// defaultPort stands in for a port left out; 0 means the port must be
// given. Port 0 itself is refused unless zeroAllowed (a listener that lets
// the system choose). Nothing, with why set ("no host", "the TCP port ...
// is out of range (1 to 65535)", ...), for a text that is no HOST:PORT.
std::optional<HostPort> splitHostPort(QStringView text, quint16 defaultPort, QString *why,
                                      bool zeroAllowed = false);

} // namespace guidepost
