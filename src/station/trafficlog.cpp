#include "station/trafficlog.h"

#include "base/bytescan.h"
#include "base/encoding.h"
#include "station/common/stationlog.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace guidepost {

namespace {

// How traffic lines look under the message format in force, found by
// formatting a probe line through Qt once.
struct LineFormat
{
    enum class Kind { ThroughQt, Fixed, Timestamped } kind = Kind::ThroughQt;
    std::string prefix; // after the time stamp, if any: "guidepost.station.traffic: "
};

constexpr size_t flushAt = 64 * 1024;

// The buffer and its writer thread. Never destroyed: the thread may still
// wait on them while the process ends, and the last lines are written by
// an exit handler.
struct Writer
{
    std::mutex bufferMutex;
    std::condition_variable wake;
    std::string buffer;
    // Held while anything is written to stderr, so that a line of Qt's
    // never lands between traffic lines written before it; recursive, as a
    // handler may log.
    std::recursive_mutex writeMutex;
    // Set with bufferMutex held: a warning waits in the buffer.
    bool urgent = false;
    // With bufferMutex held: the thread waits for a first line.
    bool idle = false;

    Writer()
    {
        std::thread([this] { run(); }).detach();
    }

    // What writeOutLocked last wrote, kept for its capacity: the buffer
    // and it change places, so neither grows afresh after each write.
    std::string spare;

    // Writes out what is buffered; the caller holds writeMutex.
    void writeOutLocked()
    {
        spare.clear();
        {
            std::lock_guard lock(bufferMutex);
            spare.swap(buffer);
        }
        if (spare.empty())
            return;
        std::fwrite(spare.data(), 1, spare.size(), stderr);
        std::fflush(stderr);
    }

    void writeOut()
    {
        std::lock_guard lock(writeMutex);
        writeOutLocked();
    }

    // A line was added: the thread writes the buffer out within
    // writeDelayMs, the caller at once when it is full. Only the first line
    // of a batch wakes the thread, which then sleeps out the delay: one
    // wake-up per batch, not per line; first is false while the thread
    // sleeps out a delay already (a busy feed fills the buffer many times
    // in one delay: a wake-up for each, 400 in the benchmark's run, had the
    // thread take the buffer's lock from the station's thread in turn). An urgent line (a warning)
    // has the thread write without the delay: what a burst of them adds while it writes goes out
    // with its next write, not with a write each.
    void added(bool full, bool first, bool urgentLine = false)
    {
        if (full) {
            writeOut();
        } else if (urgentLine) {
            wake.notify_one();
        } else if (first) {
            wake.notify_one();
        }
    }

    void run()
    {
        for (;;) {
            {
                std::unique_lock lock(bufferMutex);
                idle = true;
                wake.wait(lock, [this] { return !buffer.empty(); });
                idle = false;
                // Lines come in bursts: one write for the lines of a moment.
                wake.wait_for(lock, std::chrono::milliseconds(TrafficLog::writeDelayMs),
                              [this] { return buffer.empty() || urgent; });
                urgent = false;
            }
            writeOut();
        }
    }
};

std::atomic<Writer *> madeWriter{nullptr};

Writer &writer()
{
    static Writer *w = [] {
        auto *made = new Writer;
        madeWriter = made;
        std::atexit([] { writer().writeOut(); });
        return made;
    }();
    return *w;
}

QtMessageHandler previousHandler = nullptr;

// The lines of every other category, formatted by Qt (the message pattern
// in force), go into the same buffer after the traffic lines before them,
// so that they keep their order with them and need no system call each:
// they come in bursts too (a line for each bad packet of a busy channel,
// one for each packet a port could not deliver at the end). Warnings and
// errors are written without the delay; fatal ones go on to Qt, which
// aborts.
void flushingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Writer &w = writer();
    if (type == QtFatalMsg) {
        std::lock_guard lock(w.writeMutex);
        w.writeOutLocked();
        if (previousHandler)
            previousHandler(type, context, message);
        return;
    }
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit();
    bool full = false;
    bool first = false;
    {
        std::lock_guard lock(w.bufferMutex);
        first = w.buffer.empty() && w.idle;
        if (type != QtDebugMsg && type != QtInfoMsg)
            w.urgent = true;
        // Qt writes a C string: a NUL in the message ends the line.
        const qsizetype nul = line.indexOf('\0');
        w.buffer.append(line.constData(), size_t(nul < 0 ? line.size() : nul)).append(1, '\n');
        full = w.buffer.size() >= flushAt;
    }
    w.added(full, first, type != QtDebugMsg && type != QtInfoMsg);
}

// What comes before the message in a probe line of the traffic category:
// the kind of format and the prefix after any time stamp, or nothing when
// the line is not one this log can write itself.
std::optional<LineFormat> formatOf(const QString &before, const QString &category)
{
    static const QRegularExpression stamped(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (.*)$"));
    const QString suffix = category + QStringLiteral(": ");
    if (const auto m = stamped.match(before); m.hasMatch()) {
        const QString rest = m.captured(1);
        if (rest.endsWith(suffix) && !rest.contains(u'%'))
            return LineFormat{LineFormat::Kind::Timestamped, rest.toStdString()};
        return std::nullopt;
    }
    // A fixed lead: the journal's priority ("<6>"), or nothing.
    static const QRegularExpression fixed(QStringLiteral("^(<\\d>)?$"));
    if (before.endsWith(suffix) && fixed.match(before.chopped(suffix.size())).hasMatch())
        return LineFormat{LineFormat::Kind::Fixed, before.toStdString()};
    return std::nullopt;
}

LineFormat probeFormat()
{
    // A message handler of someone else's sees every line itself.
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    const QtMessageHandler qtDefault = qInstallMessageHandler(nullptr);
    if (current != qtDefault && current != flushingHandler) {
        qInstallMessageHandler(current);
        return {};
    }
    if (current != flushingHandler)
        previousHandler = current;
    writer();
    qInstallMessageHandler(flushingHandler);

    const QString marker = QStringLiteral("\x01probe\x02");
    const char *traffic = lcStationTraffic().categoryName();
    const QMessageLogContext context(nullptr, 0, nullptr, traffic);
    const QString line = qFormatLogMessage(QtInfoMsg, context, marker);
    const qsizetype at = line.indexOf(marker);
    if (at < 0 || at + marker.size() != line.size())
        return {};
    return formatOf(line.left(at), QString::fromLatin1(traffic)).value_or(LineFormat{});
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

// The stamp of the second, formatted by Qt; the milliseconds by hand, and
// kept for the next line: a busy feed logs many lines a millisecond (70
// instructions a line to 47 on the benchmark's realistic corpus).
struct StampCache
{
    qint64 second = std::numeric_limits<qint64>::min();
    qint64 ms = std::numeric_limits<qint64>::min();
    char text[24] = {};
};

} // namespace

void LogClock::format(qint64 utcMs, bool withMs, char *out)
{
    thread_local StampCache cache;
    const qint64 second = utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000;
    if (second != cache.second) {
        const QByteArray text = QDateTime::fromMSecsSinceEpoch(second * 1000)
                                    .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                    .toLatin1();
        std::memcpy(cache.text, text.constData(), size_t(std::min<qsizetype>(19, text.size())));
        cache.text[19] = '.';
        cache.second = second;
        cache.ms = std::numeric_limits<qint64>::min();
    }
    if (withMs) {
        if (utcMs != cache.ms) {
            const int ms = int(utcMs - second * 1000);
            cache.text[20] = char('0' + ms / 100);
            cache.text[21] = char('0' + ms / 10 % 10);
            cache.text[22] = char('0' + ms % 10);
            cache.ms = utcMs;
        }
        std::memcpy(out, cache.text, 23);
        out[23] = 0;
    } else {
        std::memcpy(out, cache.text, 20);
        out[19] = 0;
    }
}

TrafficLog::TrafficLog()
{
    lineFormat();
}

TrafficLog::~TrafficLog()
{
    flush();
}

void TrafficLog::flush()
{
    // Nothing to write without a writer; none is made (with its thread) for it.
    if (Writer *w = madeWriter)
        w->writeOut();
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
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    char stamp[24];
    if (toLog) {
        bool full = false;
        bool first = false;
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
            Writer &w = writer();
            std::lock_guard lock(w.bufferMutex);
            std::string &buffer = w.buffer;
            first = buffer.empty() && w.idle;
            // The line's parts written where one resize made room for them
            // (an append each cost about 110 instructions a packet on the
            // benchmark's realistic corpus).
            const bool stamped = f.kind == LineFormat::Kind::Timestamped;
            const size_t numberSize = size_t(numberEnd - number);
            const size_t lead = (stamped ? 24 : 0) + f.prefix.size() + 5 + numberSize + 4;
            const size_t start = buffer.size();
            const size_t at = start + lead;
            buffer.resize(at + size_t(tnc2Size(packet)) + 1);
            char *out = buffer.data() + start;
            if (stamped) {
                LogClock::format(now, true, stamp);
                std::memcpy(out, stamp, 23);
                out[23] = ' ';
                out += 24;
            }
            out = std::copy(f.prefix.begin(), f.prefix.end(), out);
            out = std::copy_n("port ", 5, out);
            out = std::copy(number, numberEnd, out);
            *out++ = ' ';
            out = std::copy_n(way, 2, out);
            *out++ = ' ';
            // The packet written straight into the buffer; the rare line
            // with control characters is written again, escaped.
            char *const lineEnd = writeTnc2(packet, out);
            if (isPrintableAsciiBytes(out, lineEnd - out)) {
                *lineEnd = '\n';
            } else {
                buffer.resize(at);
                const QByteArray shown = shownTnc2(packet);
                buffer.append(shown.constData(), size_t(shown.size())).append(1, '\n');
            }
            full = buffer.size() >= flushAt;
        }
        if (f.kind != LineFormat::Kind::ThroughQt)
            writer().added(full, first);
    }
    if (windowLine) {
        LogClock::format(now, false, stamp);
        *windowLine = QStringLiteral("%1  port %2  %3  %4")
                          .arg(QLatin1String(stamp))
                          .arg(port)
                          .arg(QLatin1String(way), QString::fromUtf8(shownTnc2(packet)));
    }
}

} // namespace guidepost
