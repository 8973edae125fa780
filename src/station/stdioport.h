#pragma once
// The TNC2 text pipe: one received packet per input line, every transmitted
// packet one line on the output and nothing else there. The end of the
// input is the far end gone (the host closing).

#include "station/port.h"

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

private:
    void readInput();
    void takeLines(bool atEnd);
    void end(const QString &state);

    int in_;
    int out_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray pending_;
    bool ended_ = false;
    bool outputGone_ = false;
};

} // namespace guidepost
