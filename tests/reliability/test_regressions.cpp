// Faults that fuzzing found, each kept as the smallest case that shows it.

#include "station/codec/kiss.h"

#include <gtest/gtest.h>

using namespace guidepost;

// The KISS type byte of TNC port 12 is 0xC0, a FEND: sent unescaped, the
// receiver took it for the frame's end and lost the first byte.
TEST(KissRegression, EveryPortNumberSurvivesFraming)
{
    const QByteArray frame("\x01\xc0\xdb payload", 11);
    for (int channel = 0; channel < 16; ++channel) {
        for (int command : {0, 1, 11, 15}) {
            kiss::Decoder decoder;
            const QList<kiss::Frame> frames = decoder.feed(kiss::encode(frame, channel, command));
            ASSERT_EQ(frames.size(), 1) << channel << "/" << command;
            EXPECT_EQ(frames.at(0).channel, channel);
            EXPECT_EQ(frames.at(0).command, command);
            EXPECT_EQ(frames.at(0).data, frame);
            EXPECT_EQ(decoder.dropped(), 0);
        }
    }
}
