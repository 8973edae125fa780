#pragma once
// What both programs do between the command line and the event loop: the
// program folder, the host folder, the station and the core's start-up.

#include "core/options.h"

#include <QObject>
#include <memory>

namespace guidepost {

class GuidepostCore;
class Prompter;
class Station;

class Runtime : public QObject
{
    Q_OBJECT
public:
    explicit Runtime(Options options, QObject *parent = nullptr);
    ~Runtime() override;

    // Returns false with error set when the information point cannot run.
    bool start(Prompter &prompter, QString *error);

    // Opens the station afresh from its settings file, after a Setup wrote
    // it: the ports reconnect, the core gets new host objects and sends the
    // service object on them, and a changed map raises MapHasChanged.
    bool restartStation(QString *error);
    QString hostFolder() const { return hostFolder_; }

    const Options &options() const { return options_; }
    GuidepostCore &core() { return *core_; }
    Station &station() { return *station_; }

Q_SIGNALS:
    // The station object was replaced; windows that show it follow.
    void stationRestarted();

private:
    Options options_;
    QString hostFolder_;
    std::unique_ptr<Station> station_;
    std::unique_ptr<GuidepostCore> core_;
};

// Log lines on stderr: with journald's priority prefix when stderr goes to
// the journal, else with a timestamp.
void installLogFormat();

} // namespace guidepost
