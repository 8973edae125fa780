#include "gui/qtmapimagebackend.h"

#include <QImage>
#include <QImageReader>

namespace guidepost {

QtMapImageBackend::QtMapImageBackend()
{
    // Qt refuses images over 128 MB by default; a large map of the operator's
    // own (a 6000x4000 chart is 96 MB decoded) must still load.
    if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < 4096)
        QImageReader::setAllocationLimit(4096);
}

QSize QtMapImageBackend::imageSize(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QSize size = reader.size();
    if (!size.isValid()) {
        // Some formats tell their size only by decoding.
        const QImage image = reader.read();
        size = image.size();
    }
    return size.isValid() && !size.isEmpty() ? size : QSize();
}

QVariant QtMapImageBackend::loadImage(const QString &path, QString *error)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    // Opaque 32-bit pixels draw fastest; keep alpha only where the file has it.
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    return QVariant::fromValue(image);
}

void installQtMapImageBackend()
{
    if (!std::dynamic_pointer_cast<QtMapImageBackend>(mapImageBackend()))
        installMapImageBackend(std::make_shared<QtMapImageBackend>());
}

} // namespace guidepost
