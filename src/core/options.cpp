#include "core/options.h"

#include "core/guidepostcore.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace guidepost {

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
        std::fputs(qPrintable(QString(options.helpText)
                                  .replace(QLatin1String("<executable_name>"),
                                           QLatin1String(program))),
                   stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("%s\n", qPrintable(GuidepostCore::versionText()));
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
                       "(default: the executable's own folder)."),
        QStringLiteral("DIR"));
    const QCommandLineOption hostDirOpt(
        QStringLiteral("host-dir"),
        QStringLiteral("Station (host) folder holding uiview32.ini, instead of the one "
                       "recorded in the per-user settings."),
        QStringLiteral("DIR"));
    const QCommandLineOption portOpt(
        QStringLiteral("port"),
        QStringLiteral("A station port for this run, repeatable, replacing the configured "
                       "ones: stdio, loopback, kiss-tcp:HOST:PORT, aprs-is:HOST:PORT, "
                       "kiss-serial:DEVICE:BAUD."),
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
    o.applicationDir = parser.isSet(dirOpt) ? parser.value(dirOpt)
                                            : QFileInfo(o.executablePath).absolutePath();
    o.applicationDir = QDir::cleanPath(QDir(o.applicationDir).absolutePath());
    if (parser.isSet(hostDirOpt))
        o.hostDir = QDir::cleanPath(QDir(parser.value(hostDirOpt)).absolutePath()) + u'/';
    o.ports = parser.values(portOpt);
    o.http = parser.value(httpOpt);
    o.setWebPassword = parser.isSet(passwordOpt);
    if (o.error.isEmpty() && !parser.positionalArguments().isEmpty())
        o.error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
    return o;
}

} // namespace guidepost
