#pragma once
// The station's map images read with Qt's image readers (PNG, JPEG, BMP, GIF
// and whatever plugins are installed); installed by the windows program.

#include "station/stationmap.h"

namespace guidepost {

class QtMapImageBackend : public MapImageBackend
{
public:
    QtMapImageBackend();
    QSize imageSize(const QString &path) override;
    QVariant loadImage(const QString &path, QString *error) override;
};

// Installs a QtMapImageBackend for every StationMap, once.
void installQtMapImageBackend();

} // namespace guidepost
