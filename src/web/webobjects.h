#pragma once
// Every change the web console makes to the info objects, in one place: the
// same steps, checks and messages as the map, the Objects editor and the
// overlay windows, the object file saved as they save it, and the windows
// told at once.

#include "base/text.h"
#include "map/mapstate.h"
#include "objects/placing.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace guidepost {

class GuidepostCore;

struct WebEdit
{
    int status = 200; // HTTP status: 200 done, 400 refused by a check, 409, 500
    QString message; // what the operator is told; empty when nothing to say
    bool ok() const { return status == 200; }
};

class WebObjects
{
public:
    explicit WebObjects(GuidepostCore &core)
        : core_(core)
    {
    }

    // Places a new object where the map was clicked: x, y in picture units
    // of map, a map calibrated for the image the browser shows.
    WebEdit place(const MapState &map, float x, float y, const QString &name, const QString &text);
    // Places a new object at an APRS position ("5241.00N", "00230.00W").
    WebEdit add(const QString &latText, const QString &lonText, const QString &name,
                const QString &text);
    WebEdit rename(const QString &name, const QString &newName);
    WebEdit setText(const QString &name, const QString &text);
    WebEdit remove(const QString &name);
    WebEdit importOverlay(const QByteArray &bytes, const QString &shownName);
    QByteArray exportOverlay() const;

private:
    WebEdit refusedWhileEditorOpen() const;
    WebEdit placeAt(const PlacePosition &at, const QString &name, const QString &text);
    WebEdit editLine(const QString &name, const QString &answer, bool newName);
    WebEdit saved(const QStringList &told);
    int indexOf(const QString &name) const;

    GuidepostCore &core_;
};

} // namespace guidepost
