#include "objects/objectseditor.h"

#include "shell/prompter.h"

#include <vector>

namespace guidepost {

namespace {

// Trimming removes spaces only; tabs and other blanks belong to the text.
QString trimSpaces(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.mid(begin, end - begin);
}

const QString nameTitle = QStringLiteral("Specify Info Command Name");
const QString nameText =
    QStringLiteral("Please enter the name of the command you wish this object to respond to");
const QString textTitle = QStringLiteral("Specify Info Message Text");
const QString textText =
    QStringLiteral("Please enter the text which supports this command, upto 55 characters");

} // namespace

QString ObjectsEditor::listLine(const QString &name, const QString &text)
{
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
    lines_[i] = lines_.at(i).mid(1);
}

bool ObjectsEditor::editText(int i, Prompter &prompter)
{
    if (i < 0 || i >= editCount_)
        return false;
    InfoObject &e = editObjects_[std::size_t(i)];
    QString answer = trimSpaces(prompter.ask(textTitle, textText, e.text));
    if (answer.isEmpty())
        return false;
    if (answer.size() > textLimit)
        answer.truncate(textLimit);
    lines_[i] = listLine(e.name, answer);
    e.text = answer;
    return true;
}

bool ObjectsEditor::editName(int i, Prompter &prompter, const ObjectStore &store)
{
    if (i < 0 || i >= editCount_)
        return false;
    InfoObject &e = editObjects_[std::size_t(i)];
    QString answer = trimSpaces(prompter.ask(nameTitle, nameText, e.name));
    if (answer.isEmpty())
        return false;
    if (answer.size() > nameLimit) {
        prompter.tell(QStringLiteral("Name length is too long, 8 characters maximum"));
        return false;
    }
    if (answer.contains(QLatin1Char(' '))) {
        prompter.tell(QStringLiteral("No Spaces Allowed in command name"));
        return false;
    }
    answer = answer.toUpper();
    bool used = false;
    for (qint16 k = 0; k < editCount_ && !used; ++k)
        used = editObjects_[std::size_t(k)].name == answer;
    for (qint16 k = editCount_; k < store.objectCount && !used; ++k)
        used = store.objects[std::size_t(k)].name == answer;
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

void ObjectsEditor::writeBack(ObjectStore &store) const
{
    std::vector<InfoObject> added;
    for (qint16 k = editCount_; k < store.objectCount; ++k)
        added.push_back(store.objects[std::size_t(k)]);

    store.setBcount(0);
    qint16 k = 0;
    for (qint16 i = 0; i < editCount_; ++i) {
        if (isMarked(i))
            continue;
        const InfoObject &e = editObjects_[std::size_t(i)];
        store.setBeaconItem(e.name, e.text, e.decimalLat, e.decimalLon, e.latText, e.lonText, k);
        store.setBcount(++k);
    }
    for (const InfoObject &a : added) {
        if (k >= ObjectStore::capacity)
            break;
        store.objects[std::size_t(k)] = a;
        store.setBcount(++k);
    }
}

} // namespace guidepost
