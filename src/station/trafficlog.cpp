#include "station/trafficlog.h"

#include "base/bytescan.h"
#include "base/encoding.h"
#include "station/common/stationlog.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace guidepost {

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// How log lines look under the message format in force, found by formatting
// a probe of each message type through Qt once. Lines of the types found
// are written here, in the same form; the rest go through Qt.
struct LineFormat
{
    enum class Kind { ThroughQt, Fixed, Timestamped } kind = Kind::ThroughQt;
    // By QtMsgType: what comes before the category (after the time stamp,
    // if any): "warning " for a warning, say; no value for a type left to Qt.
    std::array<std::optional<std::string>, 5> lead;
    std::string prefix; // of a traffic line: "guidepost.station.traffic: "
    Qt::HANDLE thread = nullptr; // lines of other threads go through Qt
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

LineFormat &lineFormat();

LogClock &logClock()
{
    static LogClock clock;
    return clock;
}

// The time stamp of a line, "yyyy-MM-ddTHH:mm:ss.zzz", appended to out:
// within the same second only the milliseconds change.
void appendStamp(std::string &out, qint64 local)
{
    static qint64 stampSecond = -1;
    static char stamp[24] = {};
    const qint64 second = local >= 0 ? local / 1000 : -1;
    if (second != stampSecond || second < 0) {
        LogClock::format(local, true, stamp);
        stampSecond = second;
    } else {
        const int ms = int(local % 1000);
        stamp[20] = char('0' + ms / 100);
        stamp[21] = char('0' + ms / 10 % 10);
        stamp[22] = char('0' + ms % 10);
    }
    out.append(stamp, 23).append(1, ' ');
}

// Writes a line of another category into the buffer as Qt would write it;
// false when Qt must write it. Warnings and errors go out at once.
bool writeOwn(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const LineFormat &f = lineFormat();
    if (f.kind == LineFormat::Kind::ThroughQt || uint(type) >= f.lead.size() || !f.lead[type]
        || !context.category || QThread::currentThreadId() != f.thread)
        return false;
    const QByteArray text = message.toUtf8();
    const qsizetype nul = text.indexOf('\0'); // Qt writes a C string
    bool full = false;
    {
        std::lock_guard lock(bufferMutex);
        if (f.kind == LineFormat::Kind::Timestamped)
            appendStamp(buffer, logClock().localMs());
        buffer.append(*f.lead[type]).append(context.category).append(": ");
        buffer.append(text.constData(), size_t(nul < 0 ? text.size() : nul)).append(1, '\n');
        full = buffer.size() >= size_t(flushAt);
    }
    if (full || (type != QtDebugMsg && type != QtInfoMsg))
        writeOut();
    return true;
}

// Anything logged comes after the traffic lines already buffered.
void flushingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (writeOwn(type, context, message))
        return;
    writeOut();
    if (previousHandler)
        previousHandler(type, context, message);
}

// What comes before category in a probe line of the format (the part before
// the message): the kind of format and the lead, or nothing when the line
// is not one this log can write itself.
std::optional<std::pair<LineFormat::Kind, std::string>> leadOf(const QString &before,
                                                               const QString &category)
{
    static const QRegularExpression stamped(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (.*)$"));
    const QString suffix = category + QStringLiteral(": ");
    if (const auto m = stamped.match(before); m.hasMatch()) {
        const QString rest = m.captured(1);
        if (rest.endsWith(suffix) && !rest.contains(u'%'))
            return std::pair{LineFormat::Kind::Timestamped,
                             rest.chopped(suffix.size()).toStdString()};
        return std::nullopt;
    }
    // A fixed lead: the journal's priority ("<6>"), or nothing.
    static const QRegularExpression fixed(QStringLiteral("^(<\\d>)?$"));
    if (before.endsWith(suffix) && fixed.match(before.chopped(suffix.size())).hasMatch())
        return std::pair{LineFormat::Kind::Fixed, before.chopped(suffix.size()).toStdString()};
    return std::nullopt;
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

    const QString marker = QStringLiteral("\x01probe\x02");
    auto probe = [&marker](QtMsgType type, const char *category) -> std::optional<QString> {
        const QMessageLogContext context(nullptr, 0, nullptr, category);
        const QString line = qFormatLogMessage(type, context, marker);
        const qsizetype at = line.indexOf(marker);
        if (at < 0 || at + marker.size() != line.size())
            return std::nullopt;
        return line.left(at);
    };
    const char *traffic = lcStationTraffic().categoryName();
    const auto trafficLine = probe(QtInfoMsg, traffic);
    if (!trafficLine)
        return f;
    const auto trafficLead = leadOf(*trafficLine, QString::fromLatin1(traffic));
    if (!trafficLead)
        return f;
    f.kind = trafficLead->first;
    f.prefix = trafficLead->second + traffic + ": ";
    f.thread = QThread::currentThreadId();
    const char *other = "guidepost.probe";
    for (const QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg}) {
        const auto line = probe(type, other);
        const auto lead = line ? leadOf(*line, QString::fromLatin1(other)) : std::nullopt;
        if (lead && lead->first == f.kind)
            f.lead[type] = lead->second;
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
    logClock();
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

// The packet's TNC2 text as the log shows it: received text may hold
// anything, so control characters are shown escaped, and the log cannot be
// used against whoever reads it.
QByteArray shownTnc2(const Packet &packet)
{
    QByteArray tnc2 = toTnc2(packet);
    if (!isPrintableAsciiBytes(tnc2.constData(), tnc2.size()))
        tnc2 = printableText(tnc2).toUtf8();
    return tnc2;
}

} // namespace

void TrafficLog::log(int port, bool transmitted, const Packet &packet, QString *windowLine)
{
    const bool toLog = lcStationTraffic().isInfoEnabled();
    if (!toLog && !windowLine)
        return;
    const char *way = transmitted ? "TX" : "RX";
    const qint64 local = logClock().localMs();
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
            if (f.kind == LineFormat::Kind::Timestamped)
                appendStamp(buffer, local);
            buffer.append(f.prefix).append("port ").append(number, numberEnd);
            buffer.append(1, ' ').append(way).append(1, ' ');
            // Written straight into the buffer; the rare line with control
            // characters is written again, escaped.
            const size_t at = buffer.size();
            buffer.resize(at + size_t(tnc2Size(packet)));
            writeTnc2(packet, buffer.data() + at);
            if (!isPrintableAsciiBytes(buffer.data() + at, qsizetype(buffer.size() - at))) {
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
