#pragma once
// KISS framing between the station and a TNC: FEND-delimited frames, FESC
// escaping, a type byte with the TNC port in its high nibble. Pure byte
// work; the ports only move the bytes.

#include <QByteArray>
#include <QList>

namespace guidepost::kiss {

constexpr char FEND = char(0xC0);
constexpr char FESC = char(0xDB);
constexpr char TFEND = char(0xDC);
constexpr char TFESC = char(0xDD);
constexpr int dataFrame = 0;
constexpr qsizetype maxFrame = 2048;

// A data frame for TNC port `channel` (0-15).
QByteArray encode(const QByteArray &frame, int channel = 0, int command = dataFrame);

struct Frame
{
    int channel = 0;
    int command = 0;
    QByteArray data;
};

// Collects frames from a byte stream that may cut them anywhere.
class Decoder
{
public:
    QList<Frame> feed(const QByteArray &bytes);
    // Frames dropped: too long, or a bad escape.
    int dropped() const { return dropped_; }

private:
    QByteArray buf_;
    bool escape_ = false;
    bool bad_ = false;
    int dropped_ = 0;
};

} // namespace guidepost::kiss
