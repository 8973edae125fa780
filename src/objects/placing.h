#pragma once
// Placing a new info object where the map was clicked: the two prompts, the
// checks of the name, the new entry at the pointer position, the save.

#include <QString>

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

// Where a new object goes: degrees and the APRS texts shown for them.
struct PlacePosition
{
    double latitude = 0.0;
    double longitude = 0.0;
    QString latitudeText;
    QString longitudeText;
};

// Asks for the command name and the info text and appends the object at
// `at`, then calls save (which tells the operator itself when the file
// cannot be written).
PlaceOutcome placeObject(ObjectStore &store, const PlacePosition &at, Prompter &prompter,
                         const std::function<void()> &save);
// The left-button release on the map: the object goes to the map's last
// pointer position.
PlaceOutcome placeObject(ObjectStore &store, const MapState &map, Prompter &prompter,
                         const std::function<void()> &save);

} // namespace guidepost
