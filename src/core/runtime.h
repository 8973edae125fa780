#pragma once
// What both programs do between the command line and the event loop: the
// program folder, the host folder, the station and the core's start-up.

#include "core/options.h"
#include "core/programfolder.h"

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
    // Without --dir the program folder is chosen here (programfolder.h);
    // nothing is written before start.
    explicit Runtime(Options options, QObject *parent = nullptr);
    ~Runtime() override;

    // Returns false with error set when the information point cannot run,
    // among others when another instance holds the program or station folder.
    bool start(Prompter &prompter, QString *error);

    // Opens the station afresh from its settings file, after a Setup wrote
    // it: the ports reconnect, the core gets new host objects and sends the
    // service object on them, and a changed map raises MapHasChanged.
    bool restartStation(QString *error);
    QString hostFolder() const { return stationFolder_; }
    // Reads guidepost.ini and guidepost.obj again (SIGHUP of guidepostd).
    // A file that cannot be read, or is empty or cut short (a settings file
    // that lost keys, an object file whose last entry is torn, or that is
    // empty while objects are in use), keeps what is in use; the service
    // object goes out again when its settings changed. Returns false with
    // error set when something was kept.
    bool reload(QString *error);

    const Options &options() const { return options_; }
    const ProgramFolder &programFolder() const { return folder_; }
    QString stationFolder() const { return stationFolder_; }
    GuidepostCore &core() { return *core_; }
    Station &station() { return *station_; }

Q_SIGNALS:
    // The station object was replaced; windows that show it follow.
    void stationRestarted();

private:
    // The keys of the settings file as read at start or by the last reload
    // that took it: a reload of a file that lost some is refused. With
    // added, the keys of the file now are added to those.
    void noteSettingsRead(bool added = false);

    ProgramFolder folder_;
    Options options_;
    QString stationFolder_;
    FolderLock programLock_;
    FolderLock stationLock_;
    std::unique_ptr<Station> station_;
    std::unique_ptr<GuidepostCore> core_;
    QStringList settingsKeys_;
};

// Log lines on stderr: with journald's priority prefix when stderr goes to
// the journal, else with a timestamp.
void installLogFormat();

} // namespace guidepost
