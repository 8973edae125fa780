#pragma once
// Placing a new info object where the map was clicked: the two prompts, the
// checks of the name, the new entry at the pointer position, the save.

namespace guidepost {

class GuidepostCore;
class Prompter;

enum class PlaceOutcome {
    Placed,    // appended at the end of the store and saved; the map is redrawn next
    Cancelled, // an empty name: nothing said, nothing changed
    Rejected,  // a message told why; nothing changed
};

// The left-button release on the map: asks for the command name and the info
// text and appends the object at the last pointer position.
PlaceOutcome placeObject(GuidepostCore &core, Prompter &prompter);

} // namespace guidepost
