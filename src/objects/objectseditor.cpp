/*
 * Edits info objects on a copy, so the store stays as it is until writeBack. open fills the copy
 * and the shown lines, which share one index; deleting only puts a "*" before a line, and marked
 * entries are left out when the list is written back. Store entries past the copied count are not
 * editable but are carried over.
 */
#include "objects/objectseditor.h"

#include "base/prompter.h"
#include "objects/commandprompts.h"

namespace guidepost {

QString ObjectsEditor::listLine(const QString &name, const QString &text)
{
    // The name is padded to ten characters, not cut, so texts line up for names of up to ten.
    const QString n = trimSpaces(name);
    return n.leftJustified(10, QLatin1Char(' ')) + QLatin1Char(' ') + text;
}

void ObjectsEditor::open(const ObjectStore &store)
{
    lines_.clear();
    editCount_ = store.getBcount();
    for (qint16 i = 0; i < editCount_; ++i) {
        InfoObject &e = editObjects_[std::size_t(i)];
        store.getBeaconItem(e.name, e.text, e.decimalLat, e.decimalLon, e.latText, e.lonText, i);
        lines_.append(listLine(e.name, e.text));
    }
}

// Only the shown line changes; the entry stays in the copy, so the indexes hold and undoLine can
// bring it back.
void ObjectsEditor::deleteLine(int i)
{
    if (i < 0 || i >= lines_.size())
        return;
    lines_[i] = QLatin1Char('*') + lines_.at(i);
}

void ObjectsEditor::undoLine(int i)
{
    if (i < 0 || i >= lines_.size())
        return;
    // Removes the first character whatever it is, so the line must carry a mark.
    lines_[i] = lines_.at(i).mid(1);
}

bool ObjectsEditor::editText(int i, Prompter &prompter)
{
    if (i < 0 || i >= editCount_)
        return false;
    InfoObject &e = editObjects_[std::size_t(i)];
    QString answer = commandprompts::askText(prompter, e.text);
    // An empty answer leaves the entry as it was.
    if (answer.isEmpty())
        return false;
    answer = leftCharacters(answer, commandprompts::maxTextLength);
    lines_[i] = listLine(e.name, answer);
    e.text = answer;
    return true;
}

bool ObjectsEditor::editName(int i, Prompter &prompter, const ObjectStore &store)
{
    if (i < 0 || i >= editCount_)
        return false;
    InfoObject &e = editObjects_[std::size_t(i)];
    QString answer = commandprompts::askName(prompter, e.name);
    if (answer.isEmpty() || !commandprompts::nameAcceptable(prompter, answer))
        return false;
    // Names are compared and kept in upper case, so this must come before the search.
    answer = answer.toUpper();
    bool used = false;
    // Marked entries count as used, since Undo can bring them back. The entry's own name counts
    // too, so the same name again is refused.
    for (qint16 k = 0; k < editCount_ && !used; ++k)
        used = editObjects_[std::size_t(k)].name == answer;
    // Entries past the copy are written back as well, so a new name must not clash with them.
    for (qint16 k = editCount_; k < store.count() && !used; ++k)
        used = store.at(k).name == answer;
    if (used) {
        prompter.tell(QStringLiteral("Name already used, edit aborted"));
        return false;
    }
    // A marked line keeps its mark, so Undo still restores it.
    const QString mark = isMarked(i) ? QStringLiteral("*") : QString();
    lines_[i] = mark + listLine(answer, e.text);
    e.name = answer;
    return true;
}

// Copied entries come first, then those the store holds past the copied count: three copied with
// one marked, out of five stored, give four. The store must be the one given to open.
QList<InfoObject> ObjectsEditor::writeBackEntries(const ObjectStore &store) const
{
    QList<InfoObject> entries;
    for (qint16 i = 0; i < editCount_; ++i) {
        if (!isMarked(i))
            entries.append(editObjects_[std::size_t(i)]);
    }
    for (qint16 k = editCount_; k < store.count(); ++k)
        entries.append(store.at(k));
    return entries;
}

void ObjectsEditor::writeBack(ObjectStore &store) const
{
    // The new list is built in full before the store is replaced, as part of it is read from that
    // store.
    store.replaceAll(writeBackEntries(store));
}

} // namespace guidepost
