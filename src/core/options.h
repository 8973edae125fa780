#pragma once
// The command line of both programs: --dir, --version, --help and the
// station's options.

#include <QString>
#include <QStringList>

namespace guidepost {

struct Options
{
    QString applicationDir; // the program folder
    bool dirGiven = false; // --dir given; else the runtime chooses the folder
    QString executablePath; // the real path of the running program
    QString hostDir; // --host-dir, empty when not given
    QStringList ports; // --port, repeatable; empty: the configured ports
    QString http; // --http ADDR:PORT, the web console for this run
    bool setWebPassword = false; // --set-web-password
    bool showVersion = false;
    bool showHelp = false;
    QString helpText;
    QString error; // a bad command line
};

// Parses the program's arguments (argv as text, the program first). Needs no
// application object, so --version and --help work without a display.
// Never exits; the caller acts on showVersion, showHelp and error.
Options parseOptions(const QStringList &arguments, const QString &description);
QStringList argumentList(int argc, char **argv);

// Acts on a bad command line, --help and --version: prints what they ask
// for and returns the exit code; returns -1 when the program should run.
int handleEarlyOptions(const Options &options, const char *program);

// The state folder of a run for the installed service: systemd's
// $STATE_DIRECTORY, or for a run by hand as the service's user (runuser -u
// guidepost, sudo -u guidepost) that user's home, which is the unit's
// StateDirectory=. Empty for any other run.
QString serviceStateDirectory(const QString &stateDirectoryVariable, const QString &userName,
                              const QString &home);
// The same for this process.
QString serviceStateDirectory();

// The options --set-web-password acts on: without --dir and --host-dir, a
// run for the service writes into the station folder the service reads.
Options withServiceStationFolder(Options options);

} // namespace guidepost
