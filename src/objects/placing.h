#pragma once
// Placing a new info object where the map was clicked: the two prompts, the
// checks of the name, the new entry at the pointer position, the save.

#include <functional>

namespace guidepost {

class ObjectStore;
class Prompter;
struct MapState;

enum class PlaceOutcome {
    Placed, // appended at the end of the store and saved; the map is redrawn next
    Cancelled, // an empty name: nothing said, nothing changed
    Rejected, // a message told why; nothing changed
};

// The left-button release on the map: asks for the command name and the info
// text and appends the object at the map's last pointer position, then calls
// save (which tells the operator itself when the file cannot be written).
PlaceOutcome placeObject(ObjectStore &store, const MapState &map, Prompter &prompter,
                         const std::function<void()> &save);

} // namespace guidepost
