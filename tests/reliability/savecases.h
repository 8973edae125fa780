#pragma once
// The complete contents that the save loop writes in turn, shared by the
// loop and the test that kills it: four object stores and four settings.

#include "config/settings.h"
#include "map/positions.h"
#include "objects/objectstore.h"

#include <QByteArray>
#include <QString>

namespace guidepost::test {

constexpr int saveCaseCount = 4;

// Case 0 fills every place, 1 holds one entry, 2 none, 3 texts with commas
// and quotes.
inline void fillStore(ObjectStore &store, int which)
{
    const int counts[saveCaseCount] = {ObjectStore::capacity, 1, 0, 700};
    QList<InfoObject> entries(counts[which]);
    for (int i = 0; i < counts[which]; ++i) {
        InfoObject &o = entries[i];
        o.name = QStringLiteral("C%1N%2").arg(which).arg(i, 4, 10, QLatin1Char('0'));
        o.text = which == 3 ? QStringLiteral("Open 9,00 to 17,00, \"late\" on %1").arg(i)
                            : QStringLiteral("Case %1 entry %2 of the store").arg(which).arg(i);
        o.latText = convertDecimaltoLatORLon(50.0 + i / 1000.0, true, false);
        o.lonText = convertDecimaltoLatORLon(-2.0 - i / 1000.0, false, false);
        o.decimalLat = convertAPRStoDecimal(o.latText, true);
        o.decimalLon = convertAPRStoDecimal(o.lonText, false);
    }
    store.replaceAll(entries);
}

inline QByteArray storeBytes(int which)
{
    static ObjectStore store; // large: one for the process
    fillStore(store, which);
    return store.objectFileBytes();
}

// A hand-kept settings file long enough that a rewrite takes a while.
inline QByteArray settingsBase()
{
    QByteArray base = "AS_MILES=TRUE\r\nCALLSIGN=DL0GP\r\nINFO_OBJECT_TEXT=first\r\n";
    for (int i = 0; i < 3000; ++i)
        base += "NOTE_" + QByteArray::number(i) + "=kept by hand, line " + QByteArray::number(i)
                + "\r\n";
    return base;
}

inline QString settingsValue(int which)
{
    return QStringLiteral("Text number %1, with a comma").arg(which).repeated(which + 1);
}

inline QByteArray settingsBytes(int which)
{
    return rewriteConfig(settingsBase(), QStringLiteral("INFO_OBJECT_TEXT="), settingsValue(which),
                         false);
}

} // namespace guidepost::test
