#include "station/trafficlog.h"

#include "base/encoding.h"

#include "station/stationlog.h"

#include <algorithm>
#include <charconv>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

namespace guidepost {

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// How a log line of the traffic category looks under the message format
// in force, found by formatting a probe through Qt once.
struct LineFormat
{
    enum class Kind { ThroughQt, Fixed, Timestamped } kind = Kind::ThroughQt;
    std::string prefix; // after the time stamp, if any: "guidepost.station.traffic: "
};

constexpr qsizetype flushAt = 64 * 1024;

std::mutex bufferMutex;
std::string buffer;
QtMessageHandler previousHandler = nullptr;

void writeOut()
{
    std::lock_guard lock(bufferMutex);
    if (buffer.empty())
        return;
    std::fwrite(buffer.data(), 1, buffer.size(), stderr);
    std::fflush(stderr);
    buffer.clear();
}

// Anything else logged comes after the traffic lines already buffered.
void flushingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    writeOut();
    if (previousHandler)
        previousHandler(type, context, message);
}

LineFormat probeFormat()
{
    LineFormat f;
    // A message handler of someone else's sees every line itself.
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    const QtMessageHandler qtDefault = qInstallMessageHandler(nullptr);
    if (current != qtDefault && current != flushingHandler) {
        qInstallMessageHandler(current);
        return f;
    }
    if (current != flushingHandler) {
        previousHandler = current;
        std::atexit(writeOut);
    }
    qInstallMessageHandler(flushingHandler);

    const QMessageLogContext context(nullptr, 0, nullptr, lcStationTraffic().categoryName());
    const QString marker = QStringLiteral("\x01probe\x02");
    const QString probe = qFormatLogMessage(QtInfoMsg, context, marker);
    const qsizetype at = probe.indexOf(marker);
    if (at < 0 || at + marker.size() != probe.size())
        return f;
    const QString before = probe.left(at);
    const QString category = QString::fromLatin1(lcStationTraffic().categoryName())
                             + QStringLiteral(": ");
    static const QRegularExpression stamped(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (.*)$"));
    if (const auto m = stamped.match(before);
        m.hasMatch() && m.captured(1).endsWith(category) && !m.captured(1).contains(u'%')) {
        f.kind = LineFormat::Kind::Timestamped;
        f.prefix = m.captured(1).toStdString();
    } else if (before == category || before == QStringLiteral("<6>") + category) {
        f.kind = LineFormat::Kind::Fixed;
        f.prefix = before.toStdString();
    }
    return f;
}

LineFormat &lineFormat()
{
    static LineFormat f = probeFormat();
    return f;
}

// Whether the lines still go to our handler: a handler installed later (a
// test's log capture, say) must see the traffic lines too.
bool ownHandlerInForce()
{
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(current);
    return current == flushingHandler;
}

void connectFlushToEventLoop()
{
    static bool connected = false;
    if (connected || !QCoreApplication::instance())
        return;
    if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance()) {
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, writeOut);
        connected = true;
    }
}

} // namespace

LogClock::LogClock()
    : monoStartNs_(monotonicNs())
{
    refresh(0);
}

void LogClock::refresh(qint64 elapsed)
{
    const QDateTime now = QDateTime::currentDateTime();
    baseUtcMs_ = now.toMSecsSinceEpoch() - elapsed;
    offsetMs_ = qint64(now.offsetFromUtc()) * 1000;
    refreshAtMs_ = elapsed + 60'000;
}

qint64 LogClock::localMs()
{
    const qint64 elapsed = (monotonicNs() - monoStartNs_) / 1'000'000;
    if (elapsed >= refreshAtMs_)
        refresh(elapsed);
    return baseUtcMs_ + elapsed + offsetMs_;
}

void LogClock::format(qint64 localMs, bool withMs, char *out)
{
    qint64 days = localMs / 86'400'000;
    qint64 msOfDay = localMs % 86'400'000;
    if (msOfDay < 0) {
        msOfDay += 86'400'000;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    const qint64 z = days + 719'468;
    const qint64 era = (z >= 0 ? z : z - 146'096) / 146'097;
    const qint64 doe = z - era * 146'097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yoe + era * 400 + (month <= 2));
    const int ms = int(msOfDay % 1000);
    const int s = int(msOfDay / 1000);
    auto two = [](char *p, int v) {
        p[0] = char('0' + v / 10);
        p[1] = char('0' + v % 10);
    };
    out[0] = char('0' + year / 1000 % 10);
    out[1] = char('0' + year / 100 % 10);
    two(out + 2, year % 100);
    out[4] = '-';
    two(out + 5, month);
    out[7] = '-';
    two(out + 8, day);
    out[10] = 'T';
    two(out + 11, s / 3600);
    out[13] = ':';
    two(out + 14, s / 60 % 60);
    out[16] = ':';
    two(out + 17, s % 60);
    if (withMs) {
        out[19] = '.';
        out[20] = char('0' + ms / 100);
        two(out + 21, ms % 100);
        out[23] = 0;
    } else {
        out[19] = 0;
    }
}

TrafficLog::TrafficLog()
{
    lineFormat();
    connectFlushToEventLoop();
}

TrafficLog::~TrafficLog()
{
    flush();
}

void TrafficLog::flush()
{
    writeOut();
}

namespace {

bool isControl(char c)
{
    return uchar(c) < 0x20 || uchar(c) >= 0x7f;
}

// The packet's TNC2 text as the log shows it: received text may hold
// anything, so control characters are shown escaped, and the log cannot be
// used against whoever reads it.
QByteArray shownTnc2(const Packet &packet)
{
    QByteArray tnc2 = toTnc2(packet);
    if (std::any_of(tnc2.cbegin(), tnc2.cend(), isControl))
        tnc2 = printableText(decodeText(tnc2)).toUtf8();
    return tnc2;
}

} // namespace

void TrafficLog::log(int port, bool transmitted, const Packet &packet, QString *windowLine)
{
    const bool toLog = lcStationTraffic().isInfoEnabled();
    if (!toLog && !windowLine)
        return;
    const char *way = transmitted ? "TX" : "RX";
    const qint64 local = clock_.localMs();
    char stamp[24];
    if (toLog) {
        bool full = false;
        if (lineFormat().kind != LineFormat::Kind::ThroughQt && !ownHandlerInForce())
            lineFormat() = probeFormat(); // someone installed a handler since
        const LineFormat &f = lineFormat();
        if (f.kind == LineFormat::Kind::ThroughQt) {
            qCInfo(lcStationTraffic).noquote()
                << QStringLiteral("port %1 %2 %3")
                       .arg(port)
                       .arg(QLatin1String(way), QString::fromUtf8(shownTnc2(packet)));
        } else {
            char number[16];
            const auto numberEnd = std::to_chars(number, number + sizeof number, port).ptr;
            std::lock_guard lock(bufferMutex);
            if (f.kind == LineFormat::Kind::Timestamped) {
                const qint64 second = local >= 0 ? local / 1000 : -1;
                if (second != stampSecond_ || second < 0) {
                    LogClock::format(local, true, stamp_);
                    stampSecond_ = second;
                } else {
                    const int ms = int(local % 1000);
                    stamp_[20] = char('0' + ms / 100);
                    stamp_[21] = char('0' + ms / 10 % 10);
                    stamp_[22] = char('0' + ms % 10);
                }
                buffer.append(stamp_, 23).append(1, ' ');
            }
            buffer.append(f.prefix).append("port ").append(number, numberEnd);
            buffer.append(1, ' ').append(way).append(1, ' ');
            // Written straight into the buffer; the rare line with control
            // characters is written again, escaped.
            const size_t at = buffer.size();
            buffer.resize(at + size_t(tnc2Size(packet)));
            writeTnc2(packet, buffer.data() + at);
            if (std::any_of(buffer.cbegin() + qsizetype(at), buffer.cend(), isControl)) {
                buffer.resize(at);
                const QByteArray shown = shownTnc2(packet);
                buffer.append(shown.constData(), size_t(shown.size()));
            }
            buffer.append(1, '\n');
            full = buffer.size() >= size_t(flushAt);
        }
        if (full)
            writeOut();
    }
    if (windowLine) {
        LogClock::format(local, false, stamp);
        *windowLine = QStringLiteral("%1  port %2  %3  %4")
                          .arg(QLatin1String(stamp))
                          .arg(port)
                          .arg(QLatin1String(way), QString::fromUtf8(shownTnc2(packet)));
    }
}

} // namespace guidepost
