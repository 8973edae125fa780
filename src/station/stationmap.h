#pragma once
// The station's current map: an image file named in the station's settings,
// with its calibration file beside it. Hands the image to the add-on through
// an in-process handover, never the desktop clipboard.

#include "base/host.h"

#include <QLoggingCategory>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>

namespace guidepost {

Q_DECLARE_LOGGING_CATEGORY(lcStationMap)

// Reads map images for the station. The core links no image code: the
// windows program installs a backend built on Qt's image readers; without
// one (guidepostd) the map has no size and nothing to hand over.
class MapImageBackend
{
public:
    virtual ~MapImageBackend() = default;
    // The image's size in pixels, read without decoding where the format
    // allows; an invalid size when the file cannot be read as an image.
    virtual QSize imageSize(const QString &path) = 0;
    // The decoded image in a QVariant, or a null QVariant with error set.
    virtual QVariant loadImage(const QString &path, QString *error) = 0;
};

// The backend every StationMap uses; nullptr removes it.
void installMapImageBackend(std::shared_ptr<MapImageBackend> backend);
std::shared_ptr<MapImageBackend> mapImageBackend();

// The embedded world map (NASA Visible Earth, plate carree) with its
// calibration file, copied into hostFolder's "Maps/" folder when not there
// yet (an empty hostFolder means the user's data folder). Returns the image's
// path, or an empty text with error set when it cannot be written or this
// build has no embedded map. Files already there are left alone.
QString defaultMapFile(const QString &hostFolder = QString(), QString *error = nullptr);

class StationMap : public UivMap
{
    Q_OBJECT
public:
    explicit StationMap(QObject *parent = nullptr);
    ~StationMap() override;

    // The map image in use; raises MapHasChanged when it differs from the
    // former one (and, once anyone has read the map, when the file itself
    // changes later).
    void setMapFile(const QString &path);
    QString mapFile() const;
    // The map named in the settings (configured), or with none named the
    // embedded world map copied into hostFolder.
    void chooseMap(const QString &configured, const QString &hostFolder);
    // The map changed where no watch of the files sees it (a calibration
    // written anew for the same image, another station): it is read again
    // and MapHasChanged raised.
    void changed();

    qint16 MapWidth() override;
    qint16 MapHeight() override;
    qint32 mapWidth32() override;
    qint32 mapHeight32() override;
    QString MapFileName() override;
    bool CopyMapToClipboard(qint32 &left, qint32 &top, qint32 &width, qint32 &height, QString &text,
                            qint32 &a, qint32 &b, qint32 &c) override;
    QVariant handedOverImage() override;
    void releaseHandover() override;

    // Why the last copy failed, for the station's log and windows.
    QString lastError() const;

private:
    void watch();
    void readingMap();
    void fileTouched();
    QSize size();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace guidepost
