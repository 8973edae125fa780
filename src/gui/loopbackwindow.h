#pragma once
// The loopback window: the operator plays a visiting station, sends the
// information point a message over the loopback port and sees every reply.

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace guidepost {

class LoopbackPort;
class Station;
struct Packet;

class LoopbackWindow : public QWidget
{
    Q_OBJECT
public:
    // The station must have a loopback port.
    LoopbackWindow(Station &station, LoopbackPort &port, QWidget *parent = nullptr);
    ~LoopbackWindow() override;

    // Talks to station's loopback port from now on (the station opened
    // afresh); the lines so far stay.
    void setStation(Station &station, LoopbackPort &port);

    // Sends the message text from the sender's callsign (the Send button).
    void sendMessage();

private:
    void showTransmitted(const Packet &packet);
    void showLine(const QString &line);
    void showLoopGuard(const QString &why);

    Station *station_;
    LoopbackPort *port_;
    QMetaObject::Connection portConnection_;
    QMetaObject::Connection refusedConnection_;
    QLabel *prompt_;
    QLineEdit *from_;
    QLineEdit *text_;
    QCheckBox *numbered_;
    QCheckBox *autoAck_;
    QPushButton *send_;
    QPlainTextEdit *replies_;
    int nextNumber_ = 1;
};

} // namespace guidepost
