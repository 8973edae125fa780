/*
 * Changes the info objects on behalf of the browser and answers with an HTTP status and a text.
 * New objects go through placeAt, whether the position was clicked or typed. Renames, new texts
 * and removals open an ObjectsEditor on the store, change one line, write the list back and save.
 * Changes are refused while the editor window is open. A WebPrompter stands in for the dialogs: it
 * is given the answers beforehand and collects what the user would have been told.
 */
#include "web/webobjects.h"

#include "core/guidepostcore.h"
#include "map/positions.h"
#include "map/projection.h"
#include "objects/objectseditor.h"
#include "objects/placing.h"
#include "overlay/overlay.h"
#include "station/codec/aprs.h"
#include "web/webprompter.h"

namespace guidepost {

WebEdit WebObjects::refusedWhileEditorOpen() const
{
    return {409, QStringLiteral("The Objects editor window is open: close it first, as it writes "
                                "its whole list back when it closes")};
}

// The match is exact, including case, and the first of equal names wins. -1 when there is none.
int WebObjects::indexOf(const QString &name) const
{
    for (qint16 i = 0; i < core_.store.count(); ++i)
        if (core_.store.at(i).name == name)
            return i;
    return -1;
}

// Messages from the change come before those from saving. A failed save gives 500 but undoes
// nothing: the change stays in the store.
WebEdit WebObjects::saved(const QStringList &told)
{
    WebPrompter prompter;
    const bool ok = core_.saveObjects(prompter);
    QStringList all = told + prompter.told;
    if (!ok)
        return {500, all.join(u'\n')};
    return {200, all.join(u'\n')};
}

// The web's own position: the windows' pointer stays theirs.
WebEdit WebObjects::placeAt(const PlacePosition &at, const QString &name, const QString &text)
{
    if (core_.objectsEditorOpen())
        return refusedWhileEditorOpen();
    if (hasControlCharacters(name) || hasControlCharacters(text))
        return {400,
                QStringLiteral("Names and texts cannot hold line breaks or control characters")};
    // The answers are given in the order name, text, so they must match the order in which
    // placeObject asks.
    WebPrompter prompter({name, text});
    // Compared after placing: with 12 objects before and still 12 after, the reply is 500 even if
    // nothing was told.
    const qint16 before = core_.store.count();
    const PlaceOutcome outcome = placeObject(core_.store, at, prompter,
                                             [this, &prompter] { core_.saveObjects(prompter); });
    if (outcome == PlaceOutcome::Cancelled)
        return {400, QStringLiteral("No name given: nothing placed")};
    if (outcome == PlaceOutcome::Rejected)
        return {400, prompter.told.join(u'\n')};
    // placeObject saved; a failed save was told and the object stays.
    if (!prompter.told.isEmpty() || core_.store.count() == before)
        return {500, prompter.told.join(u'\n')};
    return {};
}

WebEdit WebObjects::place(const MapState &map, float x, float y, const QString &name,
                          const QString &text)
{
    // The far edges are outside: on a map 640 wide, x may run from 0 to just under 640. An extent
    // of 0 or less means there is no map to place on.
    if (map.mapExtentX <= 0 || map.mapExtentY <= 0 || x < 0 || y < 0 || x >= map.mapExtentX
        || y >= map.mapExtentY)
        return {400, QStringLiteral("The point is not on the map")};
    if (core_.objectsEditorOpen())
        return refusedWhileEditorOpen();
    // Degrees and texts come from the same readout, so the stored position and its written form
    // agree.
    const PointerReadout p = pointerReadout(map, x, y);
    return placeAt(PlacePosition{p.pointerLat, p.pointerLon, p.pointerLatText, p.pointerLonText},
                   name, text);
}

WebEdit WebObjects::add(const QString &latText, const QString &lonText, const QString &name,
                        const QString &text)
{
    // Upper case lets 5241.00n pass. The tidied text goes on to the object along with the degrees.
    const QString lat = latText.trimmed().toUpper();
    const QString lon = lonText.trimmed().toUpper();
    const auto latDeg = aprs::parseLatitude(lat);
    const auto lonDeg = aprs::parseLongitude(lon);
    // Tests whether there is a value, not what it is, so a position on the equator is accepted.
    if (!latDeg)
        return {400, QStringLiteral("Latitude Format Like 5241.00N")};
    if (!lonDeg)
        return {400, QStringLiteral("Longitude Format Like 00230.00W")};
    return placeAt(PlacePosition{*latDeg, *lonDeg, lat, lon}, name, text);
}

// newName chooses between renaming and a new text; the checks and the saving are the same for
// both.
WebEdit WebObjects::editLine(const QString &name, const QString &answer, bool newName)
{
    if (core_.objectsEditorOpen())
        return refusedWhileEditorOpen();
    const int i = indexOf(name);
    if (i < 0)
        return {404, QStringLiteral("No object named %1").arg(name)};
    if (hasControlCharacters(answer))
        return {400,
                QStringLiteral("Names and texts cannot hold line breaks or control characters")};
    // The editor's own steps, answered with what the browser sent.
    ObjectsEditor editor;
    // The index found in the store is used as the editor's line, so the editor must be opened on
    // that same store with no change in between.
    editor.open(core_.store);
    WebPrompter prompter({answer});
    const bool changed = newName ? editor.editName(i, prompter, core_.store)
                                 : editor.editText(i, prompter);
    // If nothing was told, the answer was empty; otherwise the editor's objection is the reply.
    // Either way the list is neither written back nor saved.
    if (!changed) {
        if (prompter.told.isEmpty())
            return {400, newName ? QStringLiteral("No name given: nothing changed")
                                 : QStringLiteral("No text given: nothing changed")};
        return {400, prompter.told.join(u'\n')};
    }
    editor.writeBack(core_.store);
    return saved(prompter.told);
}

WebEdit WebObjects::rename(const QString &name, const QString &newName)
{
    return editLine(name, newName, true);
}

WebEdit WebObjects::setText(const QString &name, const QString &text)
{
    return editLine(name, text, false);
}

WebEdit WebObjects::remove(const QString &name)
{
    if (core_.objectsEditorOpen())
        return refusedWhileEditorOpen();
    const int i = indexOf(name);
    if (i < 0)
        return {404, QStringLiteral("No object named %1").arg(name)};
    ObjectsEditor editor;
    editor.open(core_.store);
    editor.deleteLine(i);
    editor.writeBack(core_.store);
    return saved({});
}

WebEdit WebObjects::importOverlay(const QByteArray &bytes, const QString &shownName)
{
    if (core_.objectsEditorOpen())
        return refusedWhileEditorOpen();
    // The import's own message leads the reply, followed by anything told while saving.
    const ImportResult r = importOverlayBytes(core_.store, bytes, shownName);
    return saved({r.message});
}

// Only reads, so it works while the editor window is open. It gives the store as it stands,
// without edits the window has yet to write back.
QByteArray WebObjects::exportOverlay() const
{
    return overlayFileBytes(core_.store);
}

} // namespace guidepost
