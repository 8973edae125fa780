#pragma once
// The loopback window: the operator plays a visiting station, sends the
// information point a message over the loopback port and sees every reply.

#include <QWidget>

class QCheckBox;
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

    // Sends Text1's message from Text0's callsign (the Send button).
    void sendMessage();

private:
    void showTransmitted(const Packet &packet);

    Station &station_;
    LoopbackPort &port_;
    QLineEdit *from_;
    QLineEdit *text_;
    QCheckBox *numbered_;
    QCheckBox *autoAck_;
    QPushButton *send_;
    QPlainTextEdit *replies_;
    int nextNumber_ = 1;
};

} // namespace guidepost
