#pragma once
// The Objects editor's working copy of the store: its list lines, the
// deletion marks, the name and text edits, and the write-back on closing.
// ObjectsEditorWindow shows it; nothing here touches the store until writeBack().

#include "objects/objectstore.h"

#include <QString>
#include <QStringList>

#include <array>

namespace guidepost {

class Prompter;

class ObjectsEditor
{
public:
    // Name padded to 10, one space, the text: the text starts at the 12th
    // character. A longer name is followed by one space.
    static QString listLine(const QString &name, const QString &text);
    static bool isMarkedLine(const QString &line) { return line.startsWith(QLatin1Char('*')); }

    // Copies the store's entries and builds one line for each.
    void open(const ObjectStore &store);

    qint16 editCount() const { return editCount_; }
    const QStringList &lines() const { return lines_; }
    QString line(int i) const { return lines_.value(i); }
    bool isMarked(int i) const { return isMarkedLine(lines_.value(i)); }
    const InfoObject &entry(int i) const { return editObjects_[std::size_t(i)]; }

    // Delete puts "*" in front of the line; Undo takes its first character away.
    void deleteLine(int i);
    void undoLine(int i);

    // Each asks through prompter and returns true when the copy changed.
    bool editText(int i, Prompter &prompter);
    // store: the live store, whose entries added since open() count as
    // names in use too, so the write-back cannot bring two of one name.
    bool editName(int i, Prompter &prompter, const ObjectStore &store);

    // The store's new entries: the unmarked ones in list order, followed by
    // whatever other paths added to the store since open().
    QList<InfoObject> writeBackEntries(const ObjectStore &store) const;
    // Replaces the store by writeBackEntries() (the store signals the change).
    void writeBack(ObjectStore &store) const;

private:
    std::array<InfoObject, ObjectStore::capacity> editObjects_;
    qint16 editCount_ = 0;
    QStringList lines_;
};

} // namespace guidepost
