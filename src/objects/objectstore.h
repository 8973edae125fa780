#pragma once
// The object store: up to 2001 info objects, read from guidepost.obj at
// start-up, sorted by command name, and written back whole after each change.

#include "config/settings.h" // FileResult
#include "base/encoding.h"

#include <QString>
#include <QStringList>
#include <array>

namespace guidepost {

struct InfoObject
{
    QString name;    // command name
    QString text;    // info text
    QString latText; // APRS latitude text, "5241.00N"
    QString lonText; // APRS longitude text, "00230.00W"
    double decimalLat = 0.0;
    double decimalLon = 0.0;
};

class ObjectStore
{
public:
    static constexpr int capacity = 2001;

    std::array<InfoObject, capacity> objects;
    qint16 objectCount = 0;

    // Empties the store and reads the object file of the program folder
    // (any letter case). A missing file gives an empty store silently.
    // warnings receives what was left out (entries past 2001, a short last
    // entry, info texts cut to 500 bytes). A file that exists but cannot be read fails, and the store then
    // refuses to save over it for the rest of the run.
    FileResult loadObjects(const QString &applicationDir, QStringList *warnings = nullptr);
    // The reading of loadObjects over the file's bytes; path names the file
    // in the warnings.
    void readObjects(const QByteArray &bytes, const QString &path, QStringList *warnings = nullptr);
    void sortObjects();
    // Writes the whole store atomically.
    FileResult saveObjects(const QString &applicationDir);
    // The object file's bytes for the store as it stands.
    QByteArray objectFileBytes() const;

    qint16 getBcount() const { return objectCount; }
    void setBcount(qint16 count) { objectCount = count; }
    void getBeaconItem(QString &name, QString &msgText, double &decimalLat, double &decimalLon,
                       QString &lat, QString &lon, qint16 index) const;
    void setBeaconItem(const QString &name, const QString &msgText, double decimalLat,
                       double decimalLon, const QString &lat, const QString &lon, qint16 index);

    bool isFull() const { return objectCount >= capacity; }
    bool saveBlocked() const { return saveBlocked_; }
    QString objectFilePath(const QString &applicationDir) const;

private:
    bool saveBlocked_ = false;
    QString loadedFrom_; // the file found at load, in its own letter case
    TextEncoding fileEncoding_ = TextEncoding::Utf8; // as read; a new file is UTF-8
};

} // namespace guidepost
