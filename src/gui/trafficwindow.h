#pragma once
// The Traffic window: every packet the station received or transmitted,
// timestamped with its port, and the state of each port.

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

    void appendLine(const QString &line);

private:
    void showPortState(int port, const QString &state);

    Station &station_;
    QLabel *ports_;
    QPlainTextEdit *log_;
};

} // namespace guidepost
