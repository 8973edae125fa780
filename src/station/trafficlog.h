#pragma once
// The traffic log: one line per packet the station hears or sends, in the
// log (category guidepost.station.traffic) and for the Traffic window. The
// other log lines of the program are written the same way when the format
// allows (the time stamp from the same clock, into the same buffer; warnings
// and errors written out at once), so that they are cheap too and keep their
// order with the traffic.
//
// It is on the path of every packet, so it is cheap: the time is read once
// per packet from a clock that does not consult the time zone each call,
// formatted by hand, and the lines collect in a buffer that is written out
// when the event loop has nothing else to do (or when anything else is
// logged, or at exit). Where the log format is not one it can write itself
// (a message pattern of its own, a message handler), it logs through Qt.

#include "station/codec/packet.h"

#include <QString>

namespace guidepost {

// Local wall time for log lines: UTC from a monotonic base plus the offset
// from UTC, both read again once a minute.
class LogClock
{
public:
    LogClock();
    // Milliseconds since the epoch in local time.
    qint64 localMs();
    // "yyyy-MM-ddTHH:mm:ss" and, with milliseconds, ".zzz" appended.
    static void format(qint64 localMs, bool withMs, char *out);

private:
    void refresh(qint64 elapsed);
    qint64 monoStartNs_ = 0;
    qint64 baseUtcMs_ = 0; // wall time at the monotonic start
    qint64 offsetMs_ = 0;
    qint64 refreshAtMs_ = 0;
};

class TrafficLog
{
public:
    TrafficLog();
    ~TrafficLog();

    // Logs the packet. When windowLine is given, it gets the line for the
    // Traffic window (local time, port, RX or TX, the TNC2 text).
    void log(int port, bool transmitted, const Packet &packet, QString *windowLine);

    // Writes out what is buffered.
    static void flush();
};

} // namespace guidepost
