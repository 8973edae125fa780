#pragma once
// SIGTERM and SIGINT turned into a Qt signal on the UI thread (self-pipe),
// so that ending the process takes the ordinary road of closing.

#include <QObject>

class QSocketNotifier;

namespace guidepost {

class UnixSignals : public QObject
{
    Q_OBJECT
public:
    explicit UnixSignals(QObject *parent = nullptr);
    ~UnixSignals() override;

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace guidepost
