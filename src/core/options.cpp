/*
 * Turns the command line into an Options value and settles what can be settled before an
 * application object exists. parseOptions does not stop at a mistake: it goes on filling the
 * fields and keeps the first reason in error, which handleEarlyOptions prints ahead of help and
 * version. The functions at the end find the state folder of the installed service and derive the
 * station folder from it when the command line names no folder.
 */
#include "core/options.h"

#include "base/version.h"
#include "core/programfolder.h"
#include "station/ports/portdescription.h"
#include "station/ports/portkinds.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace guidepost {

namespace {

// The folder an option names: refused when empty, and when its parent is
// missing (only the last folder is ever made, so a typing error does not
// quietly start an empty information point somewhere else).
QString folderProblem(const QString &option, const QString &value)
{
    // Has to come first: QDir takes an empty path as the current folder, which would pass the
    // checks below.
    if (value.trimmed().isEmpty())
        return QStringLiteral("--%1 needs a folder; an empty name is refused").arg(option);
    // Cleaned so that the parent comes out right: "state/" under /srv becomes /srv/state with the
    // parent /srv, while with the slash left on the parent would be the folder itself.
    const QFileInfo info(QDir::cleanPath(QDir(value).absolutePath()));
    if (info.exists() && !info.isDir())
        return QStringLiteral("--%1 %2: this is a file, not a folder").arg(option, value);
    if (!info.exists() && !QFileInfo(info.absolutePath()).isDir())
        return QStringLiteral("--%1 %2: the folder %3 does not exist (only the last folder of "
                              "the name is made)")
            .arg(option, value, info.absolutePath());
    return {};
}

} // namespace

// Decodes argv in the locale's encoding, since QCoreApplication::arguments() needs an application
// object.
QStringList argumentList(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// The order decides: a bad command line wins over --help, and --help over --version. The exit code
// is 2 for a mistake and 0 when the request was met; -1 lies outside the range of exit codes.
int handleEarlyOptions(const Options &options, const char *program)
{
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(options.error));
        return 2;
    }
    if (options.showHelp) {
        // Parsed before any application exists, the help has no program name.
        std::fputs(
            qPrintable(QString(options.helpText)
                           .replace(QLatin1String("<executable_name>"), QLatin1String(program))),
            stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("%s\n", qPrintable(versionText()));
        return 0;
    }
    return -1;
}

Options parseOptions(const QStringList &arguments, const QString &description)
{
    Options o;
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    const QCommandLineOption helpOpt({QStringLiteral("h"), QStringLiteral("help")},
                                     QStringLiteral("Show this help and exit."));
    const QCommandLineOption versionOpt(QStringLiteral("version"),
                                        QStringLiteral("Print the version and exit."));
    const QCommandLineOption dirOpt(
        QStringLiteral("dir"),
        QStringLiteral("Program folder holding guidepost.ini and guidepost.obj "
                       "(default: $STATE_DIRECTORY under systemd; $XDG_DATA_HOME/guidepost "
                       "for an installed copy or one in a build tree; else the executable's "
                       "own folder)."),
        QStringLiteral("DIR"));
    const QCommandLineOption hostDirOpt(
        QStringLiteral("host-dir"),
        QStringLiteral("Station (host) folder holding uiview32.ini, instead of the one "
                       "recorded in the per-user settings."),
        QStringLiteral("DIR"));
    const QCommandLineOption portOpt(
        QStringLiteral("port"),
        QStringLiteral("A station port for this run, repeatable, replacing the configured "
                       "ones: %1.")
            .arg(portKindHelp()),
        QStringLiteral("PORT"));
    const QCommandLineOption httpOpt(
        QStringLiteral("http"),
        QStringLiteral("The web console on ADDR:PORT for this run (for example 127.0.0.1:8073), "
                       "instead of LISTEN= in [HTTP] of the station's settings."),
        QStringLiteral("ADDR:PORT"));
    const QCommandLineOption passwordOpt(
        QStringLiteral("set-web-password"),
        QStringLiteral("Set the web console's password (read from the terminal, or a line of "
                       "standard input) and exit."));
    parser.addOptions({helpOpt, versionOpt, dirOpt, hostDirOpt, portOpt, httpOpt, passwordOpt});

    // parse() only records a mistake; process() would need an application object and would end the
    // program by itself.
    if (!parser.parse(arguments))
        o.error = parser.errorText();
    o.showHelp = parser.isSet(helpOpt);
    o.showVersion = parser.isSet(versionOpt);
    o.helpText = parser.helpText();

    // The real path of the running program, whatever name started it.
    o.executablePath = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // The canonical path is empty when the link cannot be resolved, for example without /proc. The
    // first argument is then taken relative to the current folder, with links left as they are.
    if (o.executablePath.isEmpty() && !arguments.isEmpty())
        o.executablePath = QFileInfo(arguments.first()).absoluteFilePath();
    o.dirGiven = parser.isSet(dirOpt);
    // Without --dir the executable's folder is filled in for now, and dirGiven stays false so that
    // the caller can still choose another.
    o.applicationDir = o.dirGiven ? parser.value(dirOpt)
                                  : QFileInfo(o.executablePath).absolutePath();
    // Keeps the first problem and ignores an empty text, so checks can hand in their result
    // directly. With both a bad --dir and a bad --port, the --dir one is reported.
    auto refuse = [&o](const QString &why) {
        if (o.error.isEmpty() && !why.isEmpty())
            o.error = why;
    };
    if (parser.isSet(dirOpt))
        refuse(folderProblem(QStringLiteral("dir"), parser.value(dirOpt)));
    o.applicationDir = QDir::cleanPath(QDir(o.applicationDir).absolutePath());
    if (parser.isSet(hostDirOpt)) {
        refuse(folderProblem(QStringLiteral("host-dir"), parser.value(hostDirOpt)));
        // hostDir ends in a slash whenever it is given: /srv/station and /srv/station/ both become
        // /srv/station/. Empty still means not given.
        o.hostDir = QDir::cleanPath(QDir(parser.value(hostDirOpt)).absolutePath()) + u'/';
    }
    o.ports = parser.values(portOpt);
    for (const QString &port : std::as_const(o.ports))
        if (const QString why = portDescriptionProblem(port); !why.isEmpty())
            refuse(QStringLiteral("--port: ") + why);
    // Checked after the single ports, so that a fault in one description is reported before one of
    // the list as a whole.
    refuse(portListProblem(o.ports));
    o.http = parser.value(httpOpt);
    o.setWebPassword = parser.isSet(passwordOpt);
    // parse() skips the first argument as the program's name, so only real extras are found here.
    // An earlier error is kept.
    if (o.error.isEmpty() && !parser.positionalArguments().isEmpty())
        o.error
            = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
    return o;
}

// Works from its arguments alone; the overload below supplies them from the running process. The
// variable wins whoever the user is, and the home counts only for the service's own user.
QString serviceStateDirectory(const QString &stateDirectoryVariable, const QString &userName,
                              const QString &home)
{
    if (!stateDirectoryVariable.isEmpty())
        return stateDirectoryVariable;
    // The name of the packages' system user (packaging/guidepost.sysusers).
    if (userName == QLatin1String("guidepost") && !home.isEmpty())
        return home;
    return {};
}

QString serviceStateDirectory()
{
    QString user, home;
    // The effective user is asked for, so a run through sudo -u or runuser counts as the user it
    // switched to. Without a passwd entry both texts stay empty and only STATE_DIRECTORY can
    // decide. The fields are copied at once because a later getpwuid call may overwrite them.
    if (const passwd *pw = ::getpwuid(::geteuid())) {
        user = QString::fromLocal8Bit(pw->pw_name);
        home = QFile::decodeName(pw->pw_dir);
    }
    return serviceStateDirectory(qEnvironmentVariable("STATE_DIRECTORY"), user, home);
}

// Either folder option leaves the options untouched. Otherwise only hostDir changes;
// applicationDir keeps what parseOptions put there.
Options withServiceStationFolder(Options options)
{
    if (!options.dirGiven && options.hostDir.isEmpty())
        options.hostDir
            = chooseProgramFolder(options.executablePath, serviceStateDirectory()).stationFolder;
    return options;
}

} // namespace guidepost
