#pragma once
// The map in the main window: the station's map image in Picture1 with the
// info objects drawn over it, the scroll bars, the pointer read-out and
// placing an object by a click.

#include <QFontMetrics>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <vector>

class QScrollBar;

namespace guidepost {

class MainWindow;
class GuidepostCore;
class Prompter;

// Picture1: the image at its own pixel size, with a drawing layer over it.
// Its coordinates are picture units, 0 to the extent's width across and 0 to
// its height down, whatever the image's size in pixels.
class MapPicture : public QWidget
{
    Q_OBJECT
public:
    explicit MapPicture(QWidget *parent = nullptr);

    void setExtent(qint32 width, qint32 height);
    QSize extent() const { return extent_; }
    void setImage(const QImage &image); // the picture takes the image's size
    const QImage &image() const { return image_; }

    // The drawing layer: cleared, then one ring with its label per object.
    void clearDrawing();
    void drawRing(QPoint centreUnits, const QString &label);
    qsizetype ringCount() const { return qsizetype(marks_.size()); }

    QPointF toUnits(QPointF pixel) const;
    QPointF toPixels(QPointF units) const;

Q_SIGNALS:
    void pointerMoved(float x, float y);
    void buttonReleased(Qt::MouseButton button, float x, float y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Mark
    {
        QPointF centre; // pixels
        QPointF textOrigin;
        QRect bounds;
        QString label;
    };

    QImage image_;
    QSize extent_;
    std::vector<Mark> marks_;
    double radiusX_ = 20.0;
    double radiusY_ = 20.0;
    QFontMetrics metrics_{font()};
    bool cleared_ = false; // a full repaint is pending
};

class MapView : public QWidget
{
    Q_OBJECT
public:
    MapView(GuidepostCore &core, Prompter &prompter, QWidget *parent = nullptr);

    // The map refresh: the station's image and the calibration afresh, then
    // the objects.
    void grabUIView32Image();
    // Clears the drawing and draws every object of the store.
    void drawObjects();
    // One object: a ring and its label, when its position is on the map.
    void printText(const QString &lat, const QString &lon, const QString &printText);

    MapPicture *picture() const { return Picture1; }
    QScrollBar *horizontalBar() const { return HScroll1; }
    QScrollBar *verticalBar() const { return VScroll1; }

    // Room for a good part of the map where the window is not maximised.
    QSize sizeHint() const override;

Q_SIGNALS:
    // The pointer read-out for the window caption.
    void captionChanged(const QString &caption);
    // "Problem Loading Map Information" for the status bar.
    void statusMessage(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void layoutBars();
    void placePicture();
    void readPointer(float x, float y);
    void released(Qt::MouseButton button, float x, float y);

    GuidepostCore &core_;
    Prompter &prompter_;
    QWidget *viewport_ = nullptr;
    MapPicture *Picture1 = nullptr;
    QScrollBar *HScroll1 = nullptr;
    QScrollBar *VScroll1 = nullptr;
};

// Puts a MapView into the main window and connects it: activation, the
// refresh button, the caption and the status bar.
MapView *setUpMapView(MainWindow &form);

} // namespace guidepost
