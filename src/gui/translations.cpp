/*
 * Loads the program's catalogue for the default locale and, only once that has succeeded, Qt's
 * own. The application object owns both translators, so they last as long as it does.
 */
#include "gui/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace guidepost {

QString translationsFolder()
{
    // Relative to the executable: a program in /usr/bin reads /usr/share/guidepost/translations.
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("../share/guidepost/translations"));
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return QStringLiteral(GUIDEPOST_BUILD_TRANSLATIONS);
}

QString installTranslations(QCoreApplication &app)
{
    const QLocale locale;
    auto *own = new QTranslator(&app);
    if (!own->load(locale, QStringLiteral("guidepost"), QStringLiteral("_"),
                   translationsFolder())) {
        delete own;
        return {};
    }
    app.installTranslator(own);
    // Qt's own texts only with ours: a German OK button in English windows
    // would be odd.
    auto *qt = new QTranslator(&app);
    // A missing Qt catalogue is no failure: the program's own texts stay translated.
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
    else
        delete qt;
    // The catalogue's own language, which can be broader than the locale: "de" for de_AT.
    return own->language();
}

} // namespace guidepost
