#include "core/options.h"

#include "base/version.h"
#include "core/programfolder.h"
#include "station/ports/portdescription.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace guidepost {

namespace {

const QString portKinds = QStringLiteral(
    "stdio, loopback, kiss-tcp:HOST[:PORT], aprs-is:HOST[:PORT], kiss-serial:DEVICE[:BAUD]");

// The TCP port of "HOST:PORT" or "[v6]:PORT"; empty when none is given.
QString portPart(const QString &hostPort, QString *host)
{
    if (hostPort.startsWith(u'[')) {
        const qsizetype close = hostPort.indexOf(u']');
        *host = hostPort.mid(1, close - 1);
        return close < 0 ? QString() : hostPort.mid(close + 2);
    }
    const qsizetype colon = hostPort.lastIndexOf(u':');
    *host = colon < 0 ? hostPort : hostPort.left(colon);
    return colon < 0 ? QString() : hostPort.mid(colon + 1);
}

// The folder an option names: refused when empty, and when its parent is
// missing (only the last folder is ever made, so a typing error does not
// quietly start an empty information point somewhere else).
QString folderProblem(const QString &option, const QString &value)
{
    if (value.trimmed().isEmpty())
        return QStringLiteral("--%1 needs a folder; an empty name is refused").arg(option);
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

QString portDescriptionProblem(const QString &raw)
{
    const QString text = raw.trimmed();
    // A KISS port's ",channel=N" is checked by the station's own reading below.
    const qsizetype channel = text.lastIndexOf(QLatin1String(",channel="));
    const QString bare = channel < 0 ? text : text.left(channel);
    const QString kind = bare.section(u':', 0, 0);
    const QString rest = bare.section(u':', 1);
    auto bad = [&](const QString &why) { return QStringLiteral("port \"%1\": %2").arg(raw, why); };
    if (text.isEmpty())
        return bad(QStringLiteral("empty; known kinds are ") + portKinds);
    if (kind == QLatin1String("kiss-tcp") || kind == QLatin1String("aprs-is")) {
        QString host;
        const QString port = portPart(rest, &host);
        if (host.isEmpty())
            return bad(QStringLiteral("no host; expected %1:HOST[:PORT]").arg(kind));
        if (!port.isNull()) {
            bool ok = false;
            const qlonglong n = port.toLongLong(&ok);
            if (!ok)
                return bad(QStringLiteral("the TCP port \"%1\" is not a number").arg(port));
            if (n < 1 || n > 65535)
                return bad(QStringLiteral("the TCP port %1 is out of range (1 to 65535)").arg(n));
        }
    } else if (kind == QLatin1String("kiss-serial")) {
        const qsizetype colon = rest.lastIndexOf(u':');
        const QString device = colon < 0 ? rest : rest.left(colon);
        if (device.isEmpty())
            return bad(QStringLiteral("no device; expected kiss-serial:DEVICE[:BAUD]"));
        if (colon >= 0) {
            const QString baud = rest.mid(colon + 1);
            bool ok = false;
            if (baud.isEmpty())
                return bad(QStringLiteral("the baud rate is missing after \":\" (for example "
                                          "kiss-serial:%1:9600)")
                               .arg(device));
            if (baud.toInt(&ok) <= 0 || !ok)
                return bad(
                    QStringLiteral("the baud rate \"%1\" is not a positive number").arg(baud));
        }
    } else if (bare != QLatin1String("stdio") && bare != QLatin1String("loopback")) {
        return bad(QStringLiteral("unknown kind \"%1\"; known kinds are %2").arg(kind, portKinds));
    }
    // Whatever the checks above let through, the station's own reading decides.
    QString why;
    if (!parsePortDescription(text, &why))
        return bad(why.section(QStringLiteral("\": "), 1)); // the reason, without its "Bad port"
    return {};
}

QStringList argumentList(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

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
                       "ones: stdio, loopback, kiss-tcp:HOST[:PORT] (TCP port 8001 when left "
                       "out, as Dire Wolf), aprs-is:HOST[:PORT] (14580 when left out), "
                       "kiss-serial:DEVICE[:BAUD] (9600 baud when left out); a KISS port may end "
                       "in ,channel=N: the TNC "
                       "port (0-15) its beacons go to (default 0); replies go on the TNC "
                       "port they were asked on."),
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

    if (!parser.parse(arguments))
        o.error = parser.errorText();
    o.showHelp = parser.isSet(helpOpt);
    o.showVersion = parser.isSet(versionOpt);
    o.helpText = parser.helpText();

    // The real path of the running program, whatever name started it.
    o.executablePath = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (o.executablePath.isEmpty() && !arguments.isEmpty())
        o.executablePath = QFileInfo(arguments.first()).absoluteFilePath();
    o.dirGiven = parser.isSet(dirOpt);
    o.applicationDir = o.dirGiven ? parser.value(dirOpt)
                                  : QFileInfo(o.executablePath).absolutePath();
    auto refuse = [&o](const QString &why) {
        if (o.error.isEmpty() && !why.isEmpty())
            o.error = why;
    };
    if (parser.isSet(dirOpt))
        refuse(folderProblem(QStringLiteral("dir"), parser.value(dirOpt)));
    o.applicationDir = QDir::cleanPath(QDir(o.applicationDir).absolutePath());
    if (parser.isSet(hostDirOpt)) {
        refuse(folderProblem(QStringLiteral("host-dir"), parser.value(hostDirOpt)));
        o.hostDir = QDir::cleanPath(QDir(parser.value(hostDirOpt)).absolutePath()) + u'/';
    }
    o.ports = parser.values(portOpt);
    for (const QString &port : std::as_const(o.ports))
        refuse(portDescriptionProblem(port).isEmpty()
                   ? QString()
                   : QStringLiteral("--port: ") + portDescriptionProblem(port));
    o.http = parser.value(httpOpt);
    o.setWebPassword = parser.isSet(passwordOpt);
    if (o.error.isEmpty() && !parser.positionalArguments().isEmpty())
        o.error
            = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
    return o;
}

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
    if (const passwd *pw = ::getpwuid(::geteuid())) {
        user = QString::fromLocal8Bit(pw->pw_name);
        home = QFile::decodeName(pw->pw_dir);
    }
    return serviceStateDirectory(qEnvironmentVariable("STATE_DIRECTORY"), user, home);
}

Options withServiceStationFolder(Options options)
{
    if (!options.dirGiven && options.hostDir.isEmpty())
        options.hostDir
            = chooseProgramFolder(options.executablePath, serviceStateDirectory()).stationFolder;
    return options;
}

} // namespace guidepost
