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

    const Options &options() const { return options_; }
    GuidepostCore &core() { return *core_; }
    Station &station() { return *station_; }

private:
    Options options_;
    std::unique_ptr<Station> station_;
    std::unique_ptr<GuidepostCore> core_;
};

// Log lines on stderr: with journald's priority prefix when stderr goes to
// the journal, else with a timestamp.
void installLogFormat();

} // namespace guidepost
