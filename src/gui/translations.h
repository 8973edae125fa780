#pragma once
// The windows' language: the program's catalogue and Qt's own (the buttons
// of message boxes and dialogs) for the language of the locale (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG). What goes on the air and into the files is
// never translated.

class QCoreApplication;
class QString;

namespace guidepost {

// Installs the catalogues found for the locale's languages; English (the
// source texts) where there is none. Returns the language taken, or an
// empty text for English.
QString installTranslations(QCoreApplication &app);

// The folder the program's catalogues are read from: beside the installed
// program (share/guidepost/translations), else the build's own.
QString translationsFolder();

} // namespace guidepost
