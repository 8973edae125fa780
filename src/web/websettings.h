#pragma once
// The web console's settings: the [HTTP] section of the station's settings
// file (LISTEN, PUBLIC, PASSWORD, HISTORY_DAYS), read on their own so the
// station's reader stays as it is, and the one key written back: PASSWORD.

#include <QHostAddress>
#include <QString>

namespace guidepost {

struct WebSettings
{
    QString listen;        // "127.0.0.1:8073"; empty: the console is off
    bool publicPages = false; // PUBLIC=TRUE: the read-only pages need no login
    QString passwordHash;  // PASSWORD=, a salted PBKDF2 hash; empty: none set
    int historyDays = 30;  // HISTORY_DAYS=, how long the history keeps packets
};

// Reads [HTTP] from the settings file; a missing file or section keeps the
// defaults. Returns false with error set when the file cannot be read.
bool loadWebSettings(const QString &path, WebSettings &settings, QString *error);

// Writes PASSWORD= into [HTTP] (adding the section or key when missing),
// keeping every other line, and leaves the file readable by its owner only.
bool storeWebPasswordHash(const QString &path, const QString &hash, QString *error);

// The file's bytes with key set in section (lines of other sections kept).
QByteArray setIniKey(const QByteArray &bytes, const QString &section, const QString &key,
                     const QString &value);

// "ADDR:PORT" (IPv6 in brackets) to its parts; false with error set when it
// is not an address and a port.
bool parseListenAddress(const QString &text, QHostAddress &address, quint16 &port,
                        QString *error);

} // namespace guidepost
