#include "objects/placing.h"

#include "core/guidepostcore.h"
#include "objects/commandprompts.h"
#include "base/prompter.h"

namespace guidepost {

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

    QString name = commandprompts::askName(prompter, QStringLiteral("SHOP"));
    if (name.isEmpty())
        return PlaceOutcome::Cancelled;
    if (!commandprompts::nameAcceptable(prompter, name))
        return PlaceOutcome::Rejected;
    name = name.toUpper();

    const QString text = commandprompts::askText(prompter, QStringLiteral("The Local Shop"))
                             .left(commandprompts::maxTextLength);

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
