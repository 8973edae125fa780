#pragma once
// The command line of both programs: --dir, --version, --help and the
// station's options.

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace guidepost {

struct Options
{
    QString applicationDir; // the program folder
    QString executablePath; // the real path of the running program
    QString hostDir;        // --host-dir, empty when not given
    QStringList ports;      // --port, repeatable; empty: the configured ports
    bool showVersion = false;
    bool showHelp = false;
    QString helpText;
    QString error; // a bad command line
};

// Parses the application's arguments. Never exits; the caller acts on
// showVersion, showHelp and error.
Options parseOptions(const QCoreApplication &app, const QString &description);

} // namespace guidepost
