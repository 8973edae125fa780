#include "objects/placing.h"

#include "shell/guidepostcore.h"
#include "shell/prompter.h"

namespace guidepost {

namespace {

// Answers lose their leading and trailing spaces (spaces only).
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

constexpr qsizetype maxNameLength = 8;
constexpr qsizetype maxTextLength = 55;

} // namespace

PlaceOutcome placeObject(GuidepostCore &core, Prompter &prompter)
{
    ObjectStore &store = core.store;
    // There is no place for a 2002nd object; say so before asking anything.
    if (store.isFull()) {
        prompter.tell(QStringLiteral("The object store is full (%1 objects): remove an object "
                                     "before placing a new one")
                          .arg(ObjectStore::capacity));
        return PlaceOutcome::Rejected;
    }

    QString name = trimSpaces(prompter.ask(
        QStringLiteral("Specify Info Command Name"),
        QStringLiteral("Please enter the name of the command you wish this object to respond to"),
        QStringLiteral("SHOP")));
    if (name.isEmpty())
        return PlaceOutcome::Cancelled;
    if (name.size() > maxNameLength) {
        prompter.tell(QStringLiteral("Name length is too long, 8 characters maximum"));
        return PlaceOutcome::Rejected;
    }
    if (name.contains(QLatin1Char(' '))) {
        prompter.tell(QStringLiteral("No Spaces Allowed in command name"));
        return PlaceOutcome::Rejected;
    }
    name = name.toUpper();

    const QString text = trimSpaces(prompter.ask(
        QStringLiteral("Specify Info Message Text"),
        QStringLiteral("Please enter the text which supports this command, upto 55 characters"),
        QStringLiteral("The Local Shop"))).left(maxTextLength);

    for (qint16 i = 0; i < store.objectCount; ++i) {
        if (store.objects[std::size_t(i)].name == name) {
            prompter.tell(QStringLiteral("Name already in use, please pick another name"));
            return PlaceOutcome::Rejected;
        }
    }

    InfoObject &entry = store.objects[std::size_t(store.objectCount)];
    entry.decimalLat = core.map.pointerLat;
    entry.decimalLon = core.map.pointerLon;
    entry.name = name;
    entry.text = text;
    entry.latText = core.map.pointerLatText;
    entry.lonText = core.map.pointerLonText;
    ++store.objectCount;

    // A failed save is told by saveObjects; the object stays in the store and
    // goes to the file with the next change.
    core.saveObjects(prompter);
    return PlaceOutcome::Placed;
}

} // namespace guidepost
