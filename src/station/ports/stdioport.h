#pragma once
// The TNC2 text pipe: one received packet per input line, every transmitted
// packet one line on the output and nothing else there. The end of the
// input is the far end gone (the host closing). The output never blocks:
// lines wait in a bounded queue while the reader does not read.

#include "base/linereader.h"
#include "station/ports/port.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <memory>

namespace guidepost {

class StdioPort : public StationPort
{
    Q_OBJECT
public:
    // Reads inputFd and writes outputFd; neither is closed by the port.
    StdioPort(int number, int inputFd = 0, int outputFd = 1, QObject *parent = nullptr);
    ~StdioPort() override;

    QString description() const override { return QStringLiteral("stdio"); }
    bool reachesNetwork() const override { return false; }
    void open() override;
    bool transmit(const Packet &packet) override;
    bool flushPending() override;
    void flushStep(QDeadlineTimer until) override;
    void flushEnd() override;

    // The longest input line taken.
    static constexpr qsizetype maxLine = 4096;

private:
    void readInput();
    void take(QList<QByteArray> lines);
    void end(const QString &state);
    // Writes what the output takes without blocking; false when the
    // reader is gone.
    bool pump();
    void outputClosed(int err);

    int in_;
    int out_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QSocketNotifier> writable_;
    LineReader reader_{maxLine};
    OutputQueue queue_;
    OutputReport report_{this};
    bool ended_ = false;
    bool outputGone_ = false;
};

} // namespace guidepost
