#pragma once
// The station's current map: an image file named in the station's settings,
// with its calibration file beside it. Hands the image to the add-on through
// an in-process handover, never the desktop clipboard.

#include "shell/host.h"

#include <QString>
#include <QVariant>

namespace guidepost {

class StationMap : public UivMap
{
    Q_OBJECT
public:
    explicit StationMap(QObject *parent = nullptr);
    ~StationMap() override;

    // The map image in use; raises MapHasChanged when it differs from the
    // former one (and when the file itself changes later).
    void setMapFile(const QString &path);
    QString mapFile() const;

    qint16 MapWidth() override;
    qint16 MapHeight() override;
    qint32 mapWidth32() override;
    qint32 mapHeight32() override;
    QString MapFileName() override;
    bool CopyMapToClipboard(qint32 &left, qint32 &top, qint32 &width, qint32 &height,
                            QString &text, qint32 &a, qint32 &b, qint32 &c) override;
    QVariant handedOverImage() override;
    void releaseHandover() override;

private:
    struct Private;
    Private *d;
};

} // namespace guidepost
