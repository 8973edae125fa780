#include "objects/placing.h"

#include "base/prompter.h"
#include "map/mapstate.h"
#include "objects/commandprompts.h"
#include "objects/objectstore.h"

namespace guidepost {

PlaceOutcome placeObject(ObjectStore &store, const MapState &map, Prompter &prompter,
                         const std::function<void()> &save)
{
    return placeObject(
        store,
        PlacePosition{map.pointerLat, map.pointerLon, map.pointerLatText, map.pointerLonText},
        prompter, save);
}

PlaceOutcome placeObject(ObjectStore &store, const PlacePosition &at, Prompter &prompter,
                         const std::function<void()> &save)
{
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

    const QString text = leftCharacters(
        commandprompts::askText(prompter, QStringLiteral("The Local Shop")),
        commandprompts::maxTextLength);

    if (store.contains(name)) {
        prompter.tell(QStringLiteral("Name already in use, please pick another name"));
        return PlaceOutcome::Rejected;
    }

    store.add(InfoObject{name, text, at.latitudeText, at.longitudeText, at.latitude, at.longitude});

    // A failed save is told by save; the object stays in the store and goes
    // to the file with the next change.
    if (save)
        save();
    return PlaceOutcome::Placed;
}

} // namespace guidepost
