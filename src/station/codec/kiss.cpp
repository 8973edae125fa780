/*
 * Wraps frames for a KISS link and takes them out of the received stream again. The decoder keeps
 * its partial frame and escape state between calls to feed, so one Decoder belongs to one stream.
 * A FEND ends whatever was collected and resets that state, which is also how it recovers after a
 * bad frame.
 */
#include "station/codec/kiss.h"

namespace guidepost::kiss {

QByteArray encode(const QByteArray &frame, int channel, int command)
{
    QByteArray out;
    out.reserve(frame.size() + 8);
    out += FEND;
    // The type byte is escaped like the data: port 12 makes it a FEND.
    const char type = char(((channel & 0x0F) << 4) | (command & 0x0F));
    for (char c : QByteArray(1, type) + frame) {
        if (c == FEND) {
            out += FESC;
            out += TFEND;
        } else if (c == FESC) {
            out += FESC;
            out += TFESC;
        } else {
            out += c;
        }
    }
    out += FEND;
    return out;
}

QList<Frame> Decoder::feed(const QByteArray &bytes)
{
    QList<Frame> out;
    for (char c : bytes) {
        if (c == FEND) {
            // Back-to-back FENDs, such as the end of one frame and the start of the next, leave
            // nothing collected and yield no frame.
            if (!buf_.isEmpty()) {
                if (bad_ || escape_) {
                    ++dropped_;
                } else {
                    Frame f;
                    f.channel = (uchar(buf_.at(0)) >> 4) & 0x0F;
                    f.command = uchar(buf_.at(0)) & 0x0F;
                    f.data = buf_.mid(1);
                    out << f;
                }
            }
            buf_.clear();
            escape_ = bad_ = false;
            continue;
        }
        if (bad_)
            continue;
        if (escape_) {
            escape_ = false;
            if (c == TFEND)
                c = FEND;
            else if (c == TFESC)
                c = FESC;
            else {
                bad_ = true;
                continue;
            }
        } else if (c == FESC) {
            escape_ = true;
            continue;
        }
        // The extra byte is the type byte: 2048 bytes of data still pass, and one more marks the
        // frame bad until the next FEND.
        if (buf_.size() >= maxFrame + 1) {
            bad_ = true;
            continue;
        }
        buf_ += c;
    }
    return out;
}

} // namespace guidepost::kiss
