#pragma once
// The traffic log: one line per packet the station hears or sends, in the
// log (category guidepost.station.traffic) and for the Traffic window.
//
// These lines are the many ones, so they have a formatter of their own: the
// line is written as Qt's message format would (the same time stamp, the
// same lead). Every other line of the program is formatted by Qt. All go
// into one buffer, in the order logged, that a thread of its own writes out
// within writeDelayMs whatever the event loop is doing; warnings and errors
// without the delay. Where the log format is not one this writer can
// write itself (a message pattern of someone else's, a message handler),
// every line goes through Qt.

#include "station/codec/packet.h"

#include <QString>

namespace guidepost {

class LogClock
{
public:
    // "yyyy-MM-ddTHH:mm:ss" in local time for the milliseconds since the
    // epoch, and with withMs ".zzz" appended: what the message format's
    // %{time yyyy-MM-ddTHH:mm:ss.zzz} writes. Qt formats each second once
    // per thread; within it only the milliseconds change.
    static void format(qint64 utcMs, bool withMs, char *out);
};

class TrafficLog
{
public:
    // The longest a traffic line waits in the buffer.
    static constexpr int writeDelayMs = 50;

    TrafficLog();
    ~TrafficLog();

    // Logs the packet. When windowLine is given, it gets the line for the
    // Traffic window (local time, port, RX or TX, the TNC2 text).
    void log(int port, bool transmitted, const Packet &packet, QString *windowLine);

    // Writes out what is buffered, now.
    static void flush();
};

} // namespace guidepost
