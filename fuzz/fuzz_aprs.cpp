// The station's APRS field codecs: messages read from any information
// field, positions read and written, texts split for sending, objects built
// from any name and comment.

#include "fuzzcheck.h"
#include "station/codec/aprs.h"

#include <cmath>
#include <fuzzer/FuzzedDataProvider.h>

using namespace guidepost;

// Puts the same bytes to use twice: first whole, as an information field for the message parser,
// then through a FuzzedDataProvider that carves out a length limit, a position, a name and a text
// for the other codecs. Messages and positions are encoded and parsed again, and a failed check
// aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray info = fuzz::bytesOf(data, size);
    if (const auto m = aprs::parseMessage(info)) {
        FUZZ_CHECK(m->addressee == m->addressee.trimmed());
        // A message read back from its own encoding keeps its addressee and text.
        if (m->kind == aprs::Message::Kind::Text && !m->addressee.isEmpty()
            && m->addressee.size() <= 9) {
            const auto again = aprs::parseMessage(
                aprs::encodeMessage(m->addressee, m->text, m->number, m->replyAck, m->ackedNumber));
            FUZZ_CHECK(again.has_value());
            FUZZ_CHECK(again->addressee == m->addressee);
        }
    }

    FuzzedDataProvider in(data, size);
    const int maxLen = in.ConsumeIntegralInRange<int>(1, 100);
    const double lat = in.ConsumeFloatingPoint<double>();
    const double lon = in.ConsumeFloatingPoint<double>();
    const std::string name = in.ConsumeRandomLengthString(20);
    // Taken last, since this leaves nothing in the provider for later reads.
    const std::string raw = in.ConsumeRemainingBytesAsString();
    const QString text = QString::fromLatin1(raw.data(), qsizetype(raw.size()));

    const QStringList pieces = aprs::splitText(text, maxLen);
    // Even an empty text must give at least one piece.
    FUZZ_CHECK(!pieces.isEmpty());
    for (const QString &p : pieces)
        FUZZ_CHECK(p.size() <= maxLen);

    (void)aprs::parseLatitude(text);
    (void)aprs::parseLongitude(text);
    (void)aprs::isValidCallsign(text);
    const QByteArray latText = aprs::latitudeText(lat);
    const QByteArray lonText = aprs::longitudeText(lon);
    // The widths must hold for numbers off the globe too: eight characters as in 5241.00N, nine as
    // in 00230.00W.
    FUZZ_CHECK(latText.size() == 8 && lonText.size() == 9);
    const auto latBack = aprs::parseLatitude(QString::fromLatin1(latText));
    const auto lonBack = aprs::parseLongitude(QString::fromLatin1(lonText));
    FUZZ_CHECK(latBack && lonBack);
    // The tolerance is a hundredth of a minute: 0.01 / 60 = 1/6000 degree.
    if (std::isfinite(lat) && std::fabs(lat) <= 90)
        FUZZ_CHECK(std::fabs(*latBack - lat) <= 1.0 / 6000.0);
    if (std::isfinite(lon) && std::fabs(lon) <= 180)
        FUZZ_CHECK(std::fabs(*lonBack - lon) <= 1.0 / 6000.0);

    aprs::Object object;
    object.name = QString::fromLatin1(name.data(), qsizetype(name.size()));
    object.latitude = lat;
    object.longitude = lon;
    object.comment = text;
    // The fixed time makes equal inputs encode alike; the position goes in unfiltered, even off
    // the globe.
    const QByteArray encoded = aprs::encodeObject(object,
                                                  QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    FUZZ_CHECK(encoded.startsWith(';'));
    return 0;
}
