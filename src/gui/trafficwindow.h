#pragma once
// The Traffic window: every packet the station received or transmitted,
// timestamped with its port, and the state of each port. Made at start-up,
// before the first transmission, and shown on request.

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace guidepost {

class Station;

class TrafficWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TrafficWindow(Station &station, QWidget *parent = nullptr);

    // Logs station's traffic from now on (after the station opened afresh);
    // the lines so far stay.
    void setStation(Station &station);

    // Adds a line; the view follows new lines while it shows the last one,
    // and always shows the lines' beginnings (time, port, direction).
    void appendLine(const QString &line);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPortState();

    Station *station_ = nullptr;
    QLabel *ports_;
    QPlainTextEdit *log_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace guidepost
