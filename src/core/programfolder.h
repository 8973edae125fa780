#pragma once
// Where the program keeps guidepost.ini and guidepost.obj when no --dir is
// given, and the locks that keep a second instance off the same folders.
//
// A copy run by a service manager uses its state folder ($STATE_DIRECTORY);
// an installed copy, one inside a build tree or one whose folder cannot be
// written uses the user's data folder ($XDG_DATA_HOME/guidepost). Only a
// copy unpacked by hand into a folder of its own keeps its files beside it.

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace guidepost {

struct ProgramFolder
{
    QString folder; // the program folder
    QString stationFolder; // the station folder this run must use; empty: the usual search
    QString formerFolder; // the executable's folder, when the program folder is elsewhere
    QString why; // how the folder was chosen, for the log
};

// Chooses the folders for a run without --dir. stateDirectory is the service
// manager's $STATE_DIRECTORY (empty when not run as a service);
// installedBinDirs are the folders an installation puts the programs in.
ProgramFolder chooseProgramFolder(const QString &executablePath, const QString &stateDirectory,
                                  const QStringList &installedBinDirs);

// The same with this build's install folders.
ProgramFolder chooseProgramFolder(const QString &executablePath, const QString &stateDirectory);

// True when dir or a folder above it holds a CMakeCache.txt.
bool insideBuildTree(const QString &dir);

// Copies guidepost.ini and guidepost.obj (any letter case) that an earlier
// run left in from into to, the first time to is used: only while to holds
// no guidepost.ini, and never over a file there. Nothing in from is changed.
// Returns the names copied; error is set for a copy that failed.
QStringList takeOverFormerFiles(const QString &from, const QString &to, QString *error);

// Holds a folder for this process alone: a lock file in it, taken over when
// the process that left it is gone. A second instance gets false and an
// error naming the process that holds it.
class FolderLock
{
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // what names the folder in the error ("program folder").
    bool lock(const QString &folder, const QString &fileName, const QString &what, QString *error);

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace guidepost
