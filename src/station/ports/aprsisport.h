#pragma once
// The APRS-IS client port: logs in with the station's callsign, passcode
// and filter, reads the server's packets, sends ours with the TCPIP* path
// (the server adds the q-construct), and keeps the link alive.

#include "base/linereader.h"
#include "station/ports/port.h"

#include <QTcpSocket>
#include <QTimer>

namespace guidepost {

class AprsIsPort : public ReconnectingPort
{
    Q_OBJECT
public:
    // The passcode is a secret: it goes into the login line and nowhere else.
    AprsIsPort(int number, const QString &host, quint16 port, const QString &callsign,
               const QString &passcode, const QString &filter, QObject *parent = nullptr);
    ~AprsIsPort() override;

    QString description() const override;
    bool reachesNetwork() const override { return true; }
    Packet adapt(const Packet &packet) const override;
    bool transmit(const Packet &packet) override;
    bool flushPending() override;
    void flushStep(QDeadlineTimer until) override;
    void flushEnd() override;

    bool verified() const { return verified_; }
    // A link silent for this long is taken as lost (servers send a comment
    // every 20 s or so).
    void setSilenceLimit(int ms) { silence_.setInterval(ms); }
    // A server that gives no login reply ("# logresp" for our callsign)
    // this long after the login line is left: 30 s unless the station's
    // settings say otherwise.
    void setLoginLimit(int ms) { loginLimit_.setInterval(ms); }

    static QByteArray loginLine(const QString &callsign, const QString &passcode,
                                const QString &filter);
    // The longest line taken from a server.
    static constexpr qsizetype maxLine = 4096;

protected:
    void connectNow() override;

private:
    void readLines();
    void line(const QByteArray &line);
    void loginReply(const QByteArray &line);
    void lost(const QString &why);

    QString host_;
    quint16 port_;
    QString callsign_, passcode_, filter_;
    QTcpSocket socket_;
    QTimer keepalive_;
    QTimer silence_;
    QTimer loginLimit_;
    LineReader reader_{maxLine};
    DeviceOutput output_; // after the socket it writes to, gone before it
    bool loggedIn_ = false;
    bool verified_ = false;
};

} // namespace guidepost
