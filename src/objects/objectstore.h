#pragma once
// The object store: up to 2001 info objects, read from guidepost.obj at
// start-up, sorted by command name, and written back whole after each change.

#include "base/encoding.h"
#include "base/fileresult.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace guidepost {

struct InfoObject
{
    QString name; // command name
    QString text; // info text
    QString latText; // APRS latitude text, "5241.00N"
    QString lonText; // APRS longitude text, "00230.00W"
    double decimalLat = 0.0;
    double decimalLon = 0.0;

    bool operator==(const InfoObject &) const = default;
};

// The one owner of the info objects: every change goes through its methods,
// and each change emits changed() once, whoever made it. Readers get const
// access only.
class ObjectStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int capacity = 2001;

    explicit ObjectStore(QObject *parent = nullptr);
    ~ObjectStore() override;

    // Reading.
    qint16 count() const { return objectCount_; }
    qint16 getBcount() const { return objectCount_; }
    // The entry at index, 0 to count() less one.
    const InfoObject &at(int index) const { return objects_[std::size_t(index)]; }
    void getBeaconItem(QString &name, QString &msgText, double &decimalLat, double &decimalLon,
                       QString &lat, QString &lon, qint16 index) const;
    // The first entry whose command name equals name exactly, or -1.
    int indexOf(const QString &name) const;
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    bool isFull() const { return objectCount_ >= capacity; }
    // Counts the changes: it differs from a value read earlier whenever the
    // entries may have changed since, whether or not changed() reached
    // anyone. What readers keep about the entries is valid while it holds.
    quint64 generation() const { return generation_; }

    // Editing. Each returns false, and changes nothing, when the index is
    // outside the store or the store is full.
    bool add(const InfoObject &object);
    bool replace(int index, const InfoObject &object);
    bool remove(int index);
    // Appends as many of objects as there is room for; returns how many.
    int import(const QList<InfoObject> &objects);
    // The store becomes objects (the first 2001 of them), in their order.
    void replaceAll(const QList<InfoObject> &objects);
    void clear() { replaceAll({}); }
    // The entries of a store read again from the file, with what it knows
    // of the file (its encoding, whether it may be written over).
    void takeOver(const ObjectStore &read);

    // Empties the store and reads the object file of the program folder
    // (any letter case). A missing file gives an empty store silently.
    // warnings receives what was left out (entries past 2001, a short last
    // entry, info texts cut to 500 bytes). A file that exists but cannot be read fails, and the
    // store then refuses to save over it for the rest of the run. A file
    // cut short (torn() says where) is read as far as it goes, and the
    // store refuses to save over it until it is read whole.
    bool loadObjects(const QString &applicationDir, QString *error = nullptr,
                     QStringList *warnings = nullptr);
    // The reading of loadObjects over the file's bytes; path names the file
    // in the warnings.
    void readObjects(const QByteArray &bytes, const QString &path, QStringList *warnings = nullptr);
    void sortObjects();
    // Writes the whole store atomically; error receives why it could not.
    bool saveObjects(const QString &applicationDir, QString *error = nullptr);
    // The object file's bytes for the store as it stands.
    QByteArray objectFileBytes() const;

    bool saveBlocked() const { return saveBlocked_; }
    // Why the file last read is cut short, naming it and the line; empty
    // when it was whole.
    QString torn() const { return torn_; }
    QString objectFilePath(const QString &applicationDir) const;

Q_SIGNALS:
    // The entries changed: added, replaced, removed, imported, read or sorted.
    void changed();

private:
    // Every change ends here: counted, then announced.
    void changedNow();

    std::array<InfoObject, capacity> objects_;
    qint16 objectCount_ = 0;
    bool saveBlocked_ = false;
    QString torn_;
    QString loadedFrom_; // the file found at load, in its own letter case
    TextEncoding fileEncoding_ = TextEncoding::Utf8; // as read; a new file is UTF-8
    quint64 generation_ = 0;
};

} // namespace guidepost
