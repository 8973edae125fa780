#pragma once
// The map in the main window: the station's map image with the info objects
// drawn over it, the scroll bars, the pointer read-out and placing an object
// by a click or by the keyboard's pointer and Enter.

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QStaticText>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QScrollBar;

namespace guidepost {

class MainWindow;
class GuidepostCore;
class Prompter;

// The picture: the image at its own pixel size, with a drawing layer over it.
// Its coordinates are picture units, 0 to the extent's width across and 0 to
// its height down, whatever the image's size in pixels.
//
// What it shows is painted once into tiles of the screen's pixels, the map
// with the rings and labels over it, and a repaint copies the tiles; any
// change of the drawing, the image, the font, the palette or the pixel
// ratio paints them afresh. Every ring is drawn; a label only where it
// overlaps no other label, a later object's before an earlier one's.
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
    // The labels drawn: those that overlap no other (laid out on demand).
    qsizetype labelCount();
    // The tiles kept, for the memory they hold (256 KB each).
    qsizetype tileCount() const { return tiles_.size(); }

    QPointF toUnits(QPointF pixel) const;
    QPointF toPixels(QPointF units) const;

    // The keyboard's pointer, in pixels: the arrow keys move it (with Shift
    // in longer steps) and Enter places an object there, as the mouse does.
    QPoint keyboardCursor() const { return cursor_; }
    void setKeyboardCursor(QPoint pixel);

Q_SIGNALS:
    void pointerMoved(float x, float y);
    void buttonReleased(Qt::MouseButton button, float x, float y);
    // The keyboard's pointer moved to pixel: the view keeps it in sight.
    void keyboardCursorMoved(QPoint pixel);
    // The operator moved it with the keys.
    void keyboardCursorMovedByKeys();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Mark
    {
        QPointF centre; // pixels
        QString label;
        QRectF bounds; // the ring, and the label where it is drawn
        bool labelled = false;
        QStaticText text; // where labelled
    };
    struct Tile
    {
        QImage image;
        quint64 painted = 0; // the drawing it shows
        quint64 used = 0; // the paint that last showed it
    };
    struct LabelText
    {
        qreal width = -1; // not measured yet
        QStaticText text; // made when first drawn
    };

    void invalidate(); // laid out and painted afresh at the next paint
    void layOut();
    void makeRing(qreal ratio);
    void paintTile(QImage &tile, QRect devicePixels, qreal ratio);

    QImage image_;
    QSize extent_;
    std::vector<Mark> marks_;
    double radiusX_ = 20.0;
    double radiusY_ = 20.0;
    bool laidOut_ = false;
    // The marks over each square of the picture, in store order.
    std::vector<std::vector<int>> marksByCell_;
    int cellColumns_ = 0;
    // The labels' widths and texts by label, for the next layout.
    QHash<QString, LabelText> labels_;
    // The tiles of the screen's pixels painted so far, by row and column, at
    // ratio_ screen pixels to a picture pixel; the ring drawn once at it. A
    // tile of an earlier drawing is painted again in place when next shown.
    QHash<quint64, Tile> tiles_;
    quint64 drawing_ = 1;
    quint64 paints_ = 0;
    qreal ratio_ = 0;
    QImage ring_;
    QPoint ringCentre_; // within ring_, in its pixels
    QPoint cursor_{-1, -1}; // none yet: it starts in the middle of the view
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

    MapPicture *picture() const { return picture_; }
    QScrollBar *horizontalBar() const { return horizontalBar_; }
    QScrollBar *verticalBar() const { return verticalBar_; }

    // Where the map opens: the view is centred there once the map is first
    // shown, when the position lies on it (texts as 5241.00N, 00230.00W).
    void setHomePosition(const QString &lat, const QString &lon);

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
    // Page Up and Down scroll down and up, Home and End across; with Ctrl
    // the arrow keys scroll in small steps.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layoutBars();
    void placePicture();
    void keepInSight(QPoint pixel);
    void centreOnHome();
    void readPointer(float x, float y);
    void released(Qt::MouseButton button, float x, float y);

    GuidepostCore &core_;
    Prompter &prompter_;
    QWidget *viewport_ = nullptr;
    MapPicture *picture_ = nullptr;
    QScrollBar *horizontalBar_ = nullptr;
    QScrollBar *verticalBar_ = nullptr;
    QString homeLat_;
    QString homeLon_;
    bool centred_ = false;
    bool operatorScrolled_ = false; // from then on the view stays where it is put
    // Where the objects' positions fell at the last drawing, by position
    // text, while the calibration is the same: reading a position's texts
    // costs more than all the rest of laying out its ring.
    QHash<QString, std::optional<QPoint>> projected_;
    std::array<float, 6> calibration_{};
};

// Puts a MapView into the main window and connects it: activation, the
// refresh button, the caption and the status bar.
MapView *setUpMapView(MainWindow &form);

} // namespace guidepost
