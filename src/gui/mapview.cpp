/*
 * Shows the station's map as a scrollable picture with a ring, and where there is room a name, for
 * each object that can be projected. A map grab gives the picture its image and extent, calibrates
 * core_.map and draws the objects again through that calibration. Drawing calls only collect marks
 * and declare the drawing stale; the next paint lays out the labels and renders the exposed tiles
 * that are out of date. Input comes back from the picture as signals in picture units, which the
 * view turns into a caption, scrolling or a new object. Centring on the home position stops once
 * operatorScrolled_ is set.
 */
#include "gui/mapview.h"

#include "core/guidepostcore.h"
#include "gui/mainwindow.h"
#include "gui/qtmapimagebackend.h"
#include "gui/windowplacement.h"
#include "map/calibration.h"
#include "map/maplog.h"
#include "map/projection.h"
#include "objects/placing.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace guidepost {

namespace {

constexpr int barThickness = twips(255);
constexpr int smallChange = twips(250);
constexpr int largeChange = twips(500);
constexpr double ringRadius = 20.0; // picture units
constexpr int ringPen = 4; // pixels
constexpr int cursorArm = 12; // pixels, the keyboard pointer's cross
constexpr int tileSide = 256; // screen pixels
constexpr int minimumTiles = 96; // kept at least (24 MB), or twice what one paint needs
constexpr int markCell = 256; // pixels, the squares marks are found by
constexpr int labelCell = 64; // pixels, the squares labels are checked by

// Packs the row into the upper 32 bits and the column into the lower: row 2, column 3 gives
// 0x0000000200000003. The casts through quint32 keep a sign bit from spilling into the other half.
quint64 tileKey(int column, int row)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}

// The cells of a grid of side `cell` that r touches, clamped to columns x rows.
template<typename F> void forCells(const QRectF &r, int cell, int columns, int rows, F &&f)
{
    // Clamping puts whatever lies outside the grid into its border cells, so storing and looking
    // up still meet in the same cell. With cells of 64, a span from -10 to 70 visits columns 0 and
    // 1. A rectangle over several cells calls f once for each, so callers must cope with repeats.
    // Columns and rows must be at least 1.
    const int x0 = qBound(0, int(std::floor(r.left() / cell)), columns - 1);
    const int x1 = qBound(0, int(std::floor(r.right() / cell)), columns - 1);
    const int y0 = qBound(0, int(std::floor(r.top() / cell)), rows - 1);
    const int y1 = qBound(0, int(std::floor(r.bottom() / cell)), rows - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            f(y * columns + x);
}

// Rounds up, so a partly filled last cell counts: 257 pixels in cells of 256 make 2. A length of 0
// still gives 1, which keeps the upper bound in forCells from going negative.
int cellsFor(int length, int cell)
{
    return qMax(1, (length + cell - 1) / cell);
}

} // namespace

// ---------------------------------------------------------------- MapPicture

MapPicture::MapPicture(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    // Movement is reported without a button held down, which the position in the caption depends
    // on.
    setMouseTracking(true);
    // Qt no longer clears the background before a paint, so paintEvent has to cover every exposed
    // pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Map"));
    setAccessibleDescription(tr("Arrow keys move the pointer, Enter places an object there"));
    resize(0, 0);
}

// Also called by the program, for the first focus and for the home position, so nothing here may
// count as the operator's doing. The clamp leaves both coordinates at 0 or above, and at 0 while
// the picture has no size.
void MapPicture::setKeyboardCursor(QPoint pixel)
{
    const QPoint was = cursor_;
    cursor_ = QPoint(qBound(0, pixel.x(), qMax(0, width() - 1)),
                     qBound(0, pixel.y(), qMax(0, height() - 1)));
    // Both places need a repaint: the old one to remove the cross, the new one to show it.
    update(QRect(was - QPoint(cursorArm + 1, cursorArm + 1), QSize(2, 2) * (cursorArm + 1)));
    update(QRect(cursor_ - QPoint(cursorArm + 1, cursorArm + 1), QSize(2, 2) * (cursorArm + 1)));
    // The view scrolls the pointer into sight on the first signal; the second makes the keyboard
    // pointer update the caption just as the mouse does.
    Q_EMIT keyboardCursorMoved(cursor_);
    const QPointF u = toUnits(QPointF(cursor_));
    Q_EMIT pointerMoved(float(u.x()), float(u.y()));
}

void MapPicture::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // An ignored key event goes on to the parent widgets and so reaches
        // MapView::keyPressEvent, which scrolls on Ctrl with an arrow.
        event->ignore(); // the view scrolls
        return;
    }
    const int step = (event->modifiers() & Qt::ShiftModifier) ? 40 : 4;
    QPoint to = cursor_;
    switch (event->key()) {
    case Qt::Key_Left:
        to.rx() -= step;
        break;
    case Qt::Key_Right:
        to.rx() += step;
        break;
    case Qt::Key_Up:
        to.ry() -= step;
        break;
    case Qt::Key_Down:
        to.ry() += step;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        // Enter and Space pass for a left button released at the pointer, so placing by keyboard
        // and by mouse share one path, MapView::released.
        const QPointF u = toUnits(QPointF(cursor_));
        Q_EMIT buttonReleased(Qt::LeftButton, float(u.x()), float(u.y()));
        return;
    }
    default:
        event->ignore();
        return;
    }
    setKeyboardCursor(to);
    // Sent apart from keyboardCursorMoved because only a move by keys may stop the view from
    // centring on the home position.
    Q_EMIT keyboardCursorMovedByKeys();
}

void MapPicture::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // A negative x means the pointer has not been placed yet. setKeyboardCursor never leaves it
    // negative, so later focus changes keep the pointer where it was.
    if (cursor_.x() < 0) {
        // The middle of what the view shows of the picture.
        const QRect shown = visibleRegion().boundingRect();
        setKeyboardCursor(shown.isEmpty() ? rect().center() : shown.center());
    }
    update();
}

void MapPicture::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void MapPicture::setExtent(qint32 width, qint32 height)
{
    if (extent_ == QSize(width, height))
        return;
    extent_ = QSize(width, height);
    invalidate();
}

void MapPicture::setImage(const QImage &image)
{
    // Another size changes which tiles exist and how large those at the edges are. At the same
    // size the tile images are kept as buffers and painted over, since invalidate makes their
    // contents stale.
    if (image.size() != image_.size())
        tiles_.clear();
    image_ = image;
    // The widget is exactly as large as the image, so one widget coordinate is one image pixel;
    // paintTile relies on this when it uses the same rectangle as source and target.
    resize(image_.size());
    invalidate();
}

QPointF MapPicture::toUnits(QPointF pixel) const
{
    // Without an image or an extent there is no scale, and dividing by a zero size must be
    // avoided, so the point comes back unchanged. Otherwise, with an image 1000 pixels wide and an
    // extent of 15000 units, pixel 100 becomes unit 1500.
    if (image_.isNull() || extent_.isEmpty())
        return pixel;
    return {pixel.x() * extent_.width() / image_.width(),
            pixel.y() * extent_.height() / image_.height()};
}

QPointF MapPicture::toPixels(QPointF units) const
{
    // The inverse of toUnits with the same fallback: at 1000 pixels for 15000 units, unit 1500
    // becomes pixel 100.
    if (image_.isNull() || extent_.isEmpty())
        return units;
    return {units.x() * image_.width() / extent_.width(),
            units.y() * image_.height() / extent_.height()};
}

// The next paint lays the drawing out afresh and paints the tiles again.
// Until that paint, it has been asked for.
void MapPicture::invalidate()
{
    // While laidOut_ is false no tile carries the present drawing number, so there is nothing more
    // to declare stale. A run of drawRing calls therefore costs one update, not one per object.
    if (!laidOut_)
        return;
    laidOut_ = false;
    // Each tile remembers the number it was painted under; raising it makes all of them stale
    // without touching any.
    ++drawing_;
    update();
}

void MapPicture::clearDrawing()
{
    marks_.clear();
    // The ring's size follows the picture units, as everything drawn does.
    const QPointF r = toPixels(QPointF(ringRadius, ringRadius));
    // The two radii differ when the picture is scaled differently across and down, and the ring is
    // then an ellipse. With 2000 units on 1000 pixels, the 20 units become 10 pixels. Dropping
    // ring_ makes the next paint build it anew.
    if (r.x() != radiusX_ || r.y() != radiusY_) {
        radiusX_ = r.x();
        radiusY_ = r.y();
        ring_ = QImage();
    }
    invalidate();
}

void MapPicture::drawRing(QPoint centreUnits, const QString &label)
{
    Mark m;
    // The centre is kept in pixels, worked out with the image and extent of this moment. After a
    // change to either, the marks have to be cleared and drawn again.
    m.centre = toPixels(QPointF(centreUnits));
    m.label = label;
    marks_.push_back(std::move(m));
    invalidate();
}

qsizetype MapPicture::labelCount()
{
    // Whether a label found room is known only after a layout. A layout done here also serves the
    // next paint, unless the drawing changes in between.
    if (!laidOut_)
        layOut();
    return std::count_if(marks_.begin(), marks_.end(), [](const Mark &m) { return m.labelled; });
}

void MapPicture::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        // The kept widths and prepared texts belong to the old font. A palette change leaves them
        // valid and only needs the tiles painted again, as the window colour can be part of them.
        labels_.clear();
        invalidate();
        break;
    case QEvent::PaletteChange:
        invalidate();
        break;
    default:
        break;
    }
}

// Where each label goes, and which marks each square of the picture shows.
void MapPicture::layOut()
{
    laidOut_ = true;
    const QFontMetricsF metrics(font(), this);
    const qreal textHeight = metrics.height();
    // Half the pen lies outside the ellipse, and one more pixel allows for rounding: 4 / 2 + 1 = 3
    // pixels on each side.
    const qreal grow = ringPen / 2.0 + 1.0;

    // A label is drawn where it overlaps none drawn already; the later
    // objects (drawn over the earlier ones) first. The labels' widths are
    // kept from one layout to the next, for the labels still there.
    const int labelColumns = cellsFor(width(), labelCell);
    const int labelRows = cellsFor(height(), labelCell);
    // Each square lists the labels already placed in it, so a new label is compared with its
    // neighbours and not with all the others.
    std::vector<std::vector<QRectF>> placed(size_t(labelColumns) * size_t(labelRows));
    QHash<QString, LabelText> labels;
    labels.reserve(qsizetype(marks_.size()));
    for (auto m = marks_.rbegin(); m != marks_.rend(); ++m) {
        const QRectF ring(m->centre.x() - radiusX_ - grow, m->centre.y() - radiusY_ - grow,
                          2 * (radiusX_ + grow), 2 * (radiusY_ + grow));
        m->bounds = ring;
        m->labelled = false;
        m->text = QStaticText();
        if (m->label.isEmpty())
            continue;
        auto known = labels.find(m->label);
        if (known == labels.end()) {
            // Entries move from the old table to the new one; those not taken over belong to
            // labels no longer drawn and go when the table is replaced below. A negative width
            // stands for a label not measured yet.
            LabelText t = labels_.take(m->label);
            if (t.width < 0)
                t.width = metrics.horizontalAdvance(m->label);
            known = labels.insert(m->label, std::move(t));
        }
        // The label's top left corner is at the ring's centre.
        const QRectF text(m->centre, QSizeF(known->width, textHeight));
        bool free = true;
        // Two overlapping labels share at least one square, so looking at the squares this one
        // touches is enough. A label from x = 50 to 150 touches columns 0, 1 and 2.
        forCells(text, labelCell, labelColumns, labelRows, [&](int cell) {
            for (const QRectF &other : placed[size_t(cell)])
                free = free && !other.intersects(text);
        });
        if (!free)
            continue;
        forCells(text, labelCell, labelColumns, labelRows,
                 [&](int cell) { placed[size_t(cell)].push_back(text); });
        // The text is prepared only for a label that is shown, and once for all marks with the
        // same label. Plain text keeps markup characters in a name from being interpreted.
        if (known->text.text().isEmpty()) {
            known->text.setTextFormat(Qt::PlainText);
            known->text.setText(m->label);
        }
        m->labelled = true;
        m->text = known->text;
        // Antialiased glyphs may reach a pixel beyond their advance.
        m->bounds = ring.united(text.adjusted(-1, -1, 2, 1));
    }
    labels_ = std::move(labels);

    cellColumns_ = cellsFor(width(), markCell);
    const int cellRows = cellsFor(height(), markCell);
    // The squares hold indices into marks_, not pointers, and are valid only until the marks
    // change; each such change clears laidOut_. A mark is listed in every square its bounds touch,
    // so a tile finds it from any of them.
    marksByCell_.assign(size_t(cellColumns_) * size_t(cellRows), {});
    for (int i = 0; i < int(marks_.size()); ++i)
        forCells(marks_[size_t(i)].bounds, markCell, cellColumns_, cellRows,
                 [&](int cell) { marksByCell_[size_t(cell)].push_back(i); });
}

// The ring, drawn once at the screen's pixel ratio and copied for each
// object: stroking an ellipse costs far more than copying its pixels.
void MapPicture::makeRing(qreal ratio)
{
    const qreal grow = ringPen / 2.0 + 1.0;
    // The image has an odd side with the centre pixel in the middle. With a radius of 10 at ratio
    // 1, 10 + 3 rounds up to 13, plus 1 is 14, so the image is 29 pixels wide.
    ringCentre_ = QPoint(int(std::ceil((radiusX_ + grow) * ratio)) + 1,
                         int(std::ceil((radiusY_ + grow) * ratio)) + 1);
    ring_ = QImage(ringCentre_.x() * 2 + 1, ringCentre_.y() * 2 + 1,
                   QImage::Format_ARGB32_Premultiplied);
    ring_.fill(Qt::transparent);
    QPainter p(&ring_);
    p.scale(ratio, ratio);
    p.setPen(QPen(Qt::black, ringPen));
    p.setBrush(Qt::NoBrush);
    // The painter scales by the ratio, so the centre, which is in device pixels, is divided by it
    // first; the radii are in widget pixels already.
    p.drawEllipse(QPointF(ringCentre_) / ratio, radiusX_, radiusY_);
}

// One tile: the map, the rings over it, the labels over them.
void MapPicture::paintTile(QImage &tile, QRect devicePixels, qreal ratio)
{
    if (tile.size() != devicePixels.size())
        tile = QImage(devicePixels.size(), QImage::Format_RGB32);
    // Painted in its own pixels; the widget's font at the screen's
    // resolution, as on the widget itself.
    tile.setDevicePixelRatio(1);
    tile.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    tile.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    QPainter p(&tile);
    p.setFont(font());
    // Takes widget coordinates to pixels of this tile. At ratio 2, for a tile starting at device
    // pixel 256, x = 130 becomes 260 - 256 = 4.
    const QTransform toTile(ratio, 0, 0, ratio, -devicePixels.x(), -devicePixels.y());
    p.setTransform(toTile);
    const QRectF shown(QPointF(devicePixels.topLeft()) / ratio,
                       QSizeF(devicePixels.size()) / ratio);
    // A map with transparent parts needs the background under it, and so
    // does an edge the map covers only in part.
    if (image_.isNull() || image_.hasAlphaChannel() || ratio != std::floor(ratio))
        p.fillRect(shown, palette().window());
    if (!image_.isNull())
        p.drawImage(shown, image_, shown);

    // The marks this tile shows, in store order.
    std::vector<int> here;
    const int cellRows = int(marksByCell_.size()) / qMax(1, cellColumns_);
    forCells(shown, markCell, cellColumns_, cellRows, [&](int cell) {
        for (int i : marksByCell_[size_t(cell)])
            if (marks_[size_t(i)].bounds.intersects(shown))
                here.push_back(i);
    });
    // A mark can come up once for each square it shares with the tile. Sorting brings the repeats
    // together for removal and restores the order in which the marks were drawn.
    std::sort(here.begin(), here.end());
    here.erase(std::unique(here.begin(), here.end()), here.end());

    // The rings in the tile's own pixels, each at the pixel nearest its
    // centre. They are all alike, black or clear in each pixel, so their
    // order does not matter and one ring does for all at the same place.
    std::vector<QPoint> rings;
    rings.reserve(here.size());
    for (int i : here) {
        const QPointF c = marks_[size_t(i)].centre * ratio;
        rings.emplace_back(qRound(c.x()), qRound(c.y()));
    }
    const auto byPlace = [](QPoint a, QPoint b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    };
    std::sort(rings.begin(), rings.end(), byPlace);
    rings.erase(std::unique(rings.begin(), rings.end()), rings.end());
    // The ring image is in device pixels already; under toTile it would be scaled a second time.
    // So only the tile's offset applies here, and the scaling returns for the labels.
    p.setTransform(QTransform::fromTranslate(-devicePixels.x(), -devicePixels.y()));
    for (QPoint c : rings)
        p.drawImage(c - ringCentre_, ring_);
    p.setTransform(toTile);
    // Labels come after all rings, so no ring crosses a name.
    p.setPen(Qt::white);
    for (int i : here) {
        const Mark &m = marks_[size_t(i)];
        if (m.labelled)
            p.drawStaticText(m.centre, m.text);
    }
    p.end();
    // With the ratio set, drawing the tile at a widget position gives it its right size: 256
    // pixels at ratio 2 cover 128 widget pixels. It is set back to 1 before the tile is painted
    // again.
    tile.setDevicePixelRatio(ratio);
}

void MapPicture::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect exposed = event->rect();
    // Screen pixels to a picture pixel, where the painting goes.
    const QTransform device = p.deviceTransform();
    const qreal ratio = device.isScaling() ? qMax(device.m11(), 0.01) : 1.0;
    // Tiles and ring are rendered in device pixels, so none of them fits another ratio. The layout
    // is in widget pixels and stays valid.
    if (ratio != ratio_) {
        ratio_ = ratio;
        tiles_.clear();
        ring_ = QImage();
    }
    // Tiles need the marks by square from layOut and the finished ring, so both must be ready
    // before the first paintTile.
    if (!laidOut_)
        layOut();
    if (ring_.isNull())
        makeRing(ratio);

    const QRect picture(QPoint(0, 0), (QSizeF(size()) * ratio).toSize());
    // The exposed part in device pixels, rounded outwards and cut to the picture. This keeps the
    // tile numbers below from going negative: device pixels 300 to 700 need columns 1 and 2.
    const QRect need
        = QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio).toAlignedRect()
          & picture;
    if (!need.isEmpty()) {
        const int c0 = need.left() / tileSide, c1 = need.right() / tileSide;
        const int r0 = need.top() / tileSide, r1 = need.bottom() / tileSide;
        ++paints_;
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const QRect pixels = QRect(c * tileSide, r * tileSide, tileSide, tileSide)
                                     & picture;
                const QPointF at = QPointF(pixels.topLeft()) / ratio;
                // The exposed region can be several separate pieces; a tile inside their common
                // rectangle that touches none of them is skipped.
                if (!event->region().intersects(
                        QRectF(at, QSizeF(pixels.size()) / ratio).toAlignedRect()))
                    continue;
                Tile &tile = tiles_[tileKey(c, r)];
                // A tile is always painted whole, even if only a strip of it is exposed, so
                // scrolling further can reuse it.
                if (tile.painted != drawing_) {
                    paintTile(tile.image, pixels, ratio);
                    tile.painted = drawing_;
                }
                tile.used = paints_;
                p.drawImage(at, tile.image);
            }
        }
        // The tiles least recently shown go, beyond twice what this paint showed.
        const qsizetype keep = qMax<qsizetype>(minimumTiles, 2 * (c1 - c0 + 1) * (r1 - r0 + 1));
        if (tiles_.size() > keep) {
            std::vector<quint64> used;
            used.reserve(size_t(tiles_.size()));
            for (const Tile &t : std::as_const(tiles_))
                used.push_back(t.used);
            // Puts the stamp of the last tile to keep at its sorted place. With 100 tiles and 96
            // to keep, that is index 4, and the tiles with an older stamp go. Equal stamps stay,
            // so somewhat more than 96 can remain. Tiles shown in this paint bear the newest stamp
            // and are never removed.
            std::nth_element(used.begin(), used.end() - keep, used.end());
            const quint64 oldest = used[used.size() - size_t(keep)];
            tiles_.removeIf([oldest](const auto &t) { return t.value().used < oldest; });
        }
    }
    // Beyond the picture (none yet): the background.
    if (!rect().contains(exposed)) {
        const QRegion rest = QRegion(exposed) - rect();
        for (const QRect &r : rest)
            p.fillRect(r, palette().window());
    }

    // The keyboard's pointer, while the map has the focus: a cross in both
    // black and white, seen on any map.
    if (hasFocus() && cursor_.x() >= 0) {
        // Drawn on the widget and not into a tile, so moving the pointer makes no tile stale. The
        // wide white line goes first and the thin black one on top, which leaves a white edge.
        for (const auto &[colour, width] : {std::pair{QColor(Qt::white), 3}, {Qt::black, 1}}) {
            p.setPen(QPen(colour, width));
            p.drawLine(cursor_ - QPoint(cursorArm, 0), cursor_ + QPoint(cursorArm, 0));
            p.drawLine(cursor_ - QPoint(0, cursorArm), cursor_ + QPoint(0, cursorArm));
        }
    }
}

void MapPicture::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF u = toUnits(event->position());
    Q_EMIT pointerMoved(float(u.x()), float(u.y()));
    QWidget::mouseMoveEvent(event);
}

void MapPicture::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF u = toUnits(event->position());
    Q_EMIT buttonReleased(event->button(), float(u.x()), float(u.y()));
    QWidget::mouseReleaseEvent(event);
}

// ------------------------------------------------------------------- MapView

MapView::MapView(GuidepostCore &core, Prompter &prompter, QWidget *parent)
    : QWidget(parent)
    , core_(core)
    , prompter_(prompter)
{
    setObjectName(QStringLiteral("MapView"));
    // The picture is a child of this widget, which clips it; scrolling means moving the picture to
    // negative positions inside it.
    viewport_ = new QWidget(this);
    viewport_->setObjectName(QStringLiteral("mapViewport"));
    picture_ = new MapPicture(viewport_);

    horizontalBar_ = new QScrollBar(Qt::Horizontal, this);
    horizontalBar_->setObjectName(QStringLiteral("HScroll1"));
    verticalBar_ = new QScrollBar(Qt::Vertical, this);
    verticalBar_->setObjectName(QStringLiteral("VScroll1"));
    for (QScrollBar *bar : {horizontalBar_, verticalBar_}) {
        bar->setMinimum(0);
        bar->setMaximum(0);
        bar->setSingleStep(smallChange);
        bar->setPageStep(largeChange);
        // Any change of a bar's value moves the picture, so code that scrolls only has to set the
        // value.
        connect(bar, &QScrollBar::valueChanged, this, &MapView::placePicture);
        // Qt sends actionTriggered when the operator works the bar, but not for setValue, so
        // scrolling by the program leaves the flag alone.
        connect(bar, &QScrollBar::actionTriggered, this, [this] { operatorScrolled_ = true; });
    }

    connect(picture_, &MapPicture::pointerMoved, this, &MapView::readPointer);
    connect(picture_, &MapPicture::keyboardCursorMoved, this, &MapView::keepInSight);
    connect(picture_, &MapPicture::keyboardCursorMovedByKeys, this,
            [this] { operatorScrolled_ = true; });
    horizontalBar_->setAccessibleName(tr("Scroll the map across"));
    verticalBar_->setAccessibleName(tr("Scroll the map up and down"));
    connect(picture_, &MapPicture::buttonReleased, this, &MapView::released);
    connect(&core_, &GuidepostCore::mapHasChanged, this, &MapView::grabUIView32Image);
    connect(&core_.store, &ObjectStore::changed, this, &MapView::drawObjects);
}

void MapView::grabUIView32Image()
{
    UivMap *host = core_.host.mUivMap;
    if (!host)
        return;
    const MapGrab grab = takeMapFromHost(*host);
    // The extent is set before the image and the drawing, because every conversion between units
    // and pixels needs it.
    picture_->setExtent(grab.extentWidth, grab.extentHeight);
    if (!grab.copied)
        return;
    if (!grab.image.canConvert<QImage>()) {
        qCWarning(lcMap) << "The station handed over no image";
        return;
    }
    const QImage image = qvariant_cast<QImage>(grab.image);
    if (image.isNull())
        return;
    picture_->setImage(image);
    // The bars' ranges depend on the picture's new size, so this follows setImage. placePicture is
    // called as well, since the bars report a change only when their value really moves.
    layoutBars();
    placePicture();

    // Calibration has to come before drawObjects and centreOnHome, as both project through
    // core_.map. If it fails, the operator gets a message and the map still shows.
    if (!calibrateMap(core_.map, *host, grab.extentWidth, grab.extentHeight))
        Q_EMIT statusMessage(tr("Problem Loading Map Information"));
    drawObjects();
    centreOnHome();
}

void MapView::setHomePosition(const QString &lat, const QString &lon)
{
    // Only stored here; it counts at the next centring. Either value left empty falls back to the
    // one in the settings.
    homeLat_ = lat;
    homeLon_ = lon;
}

void MapView::centreOnHome()
{
    // When the map is first there, and again as the window takes its size
    // (maximised after the first showing) until the operator scrolls; later
    // refreshes keep where the operator scrolled to.
    if (centred_ || operatorScrolled_ || picture_->image().isNull() || viewport_->width() <= 0)
        return;
    // Set before the projection is tried, so a home position that cannot be projected is not tried
    // again until a resize clears the flag.
    centred_ = true;
    const QString lat = homeLat_.isEmpty() ? core_.settings.GUIDEPOST_LAT : homeLat_;
    const QString lon = homeLon_.isEmpty() ? core_.settings.GUIDEPOST_LON : homeLon_;
    const std::optional<QPoint> at = projectObject(core_.map, lat, lon);
    if (!at)
        return;
    const QPointF pixel = picture_->toPixels(QPointF(*at));
    // The bar limits the value to its range: with the home at x = 1500 and a viewport of 1000 it
    // goes to 1000, but with the home at x = 100 the result of -400 becomes 0 and the home sits
    // left of the middle.
    horizontalBar_->setValue(int(pixel.x()) - viewport_->width() / 2);
    verticalBar_->setValue(int(pixel.y()) - viewport_->height() / 2);
    picture_->setKeyboardCursor(pixel.toPoint());
}

void MapView::keepInSight(QPoint pixel)
{
    const int margin = 24;
    // The pointer's place within the viewport. With 1000 pixels shown, the bar at 0 and the
    // pointer at 990, the bar goes to 990 - 1000 + 24 = 14 and the pointer ends up 24 pixels from
    // the edge. At the picture's own edge the bar's range can leave less.
    const int x = pixel.x() - horizontalBar_->value();
    const int y = pixel.y() - verticalBar_->value();
    if (x < margin)
        horizontalBar_->setValue(pixel.x() - margin);
    else if (x > viewport_->width() - margin)
        horizontalBar_->setValue(pixel.x() - viewport_->width() + margin);
    if (y < margin)
        verticalBar_->setValue(pixel.y() - margin);
    else if (y > viewport_->height() - margin)
        verticalBar_->setValue(pixel.y() - viewport_->height() + margin);
}

// Gets the keys that MapPicture ignored. Page Up and Page Down scroll down the map, Home and End
// across it, and arrows only with Ctrl, because plain arrows move the pointer.
void MapView::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    QScrollBar *bar = nullptr;
    int by = 0;
    switch (event->key()) {
    case Qt::Key_PageUp:
        bar = verticalBar_, by = -verticalBar_->pageStep();
        break;
    case Qt::Key_PageDown:
        bar = verticalBar_, by = verticalBar_->pageStep();
        break;
    case Qt::Key_Home:
        bar = horizontalBar_, by = -horizontalBar_->pageStep();
        break;
    case Qt::Key_End:
        bar = horizontalBar_, by = horizontalBar_->pageStep();
        break;
    case Qt::Key_Up:
        if (ctrl)
            bar = verticalBar_, by = -verticalBar_->singleStep();
        break;
    case Qt::Key_Down:
        if (ctrl)
            bar = verticalBar_, by = verticalBar_->singleStep();
        break;
    case Qt::Key_Left:
        if (ctrl)
            bar = horizontalBar_, by = -horizontalBar_->singleStep();
        break;
    case Qt::Key_Right:
        if (ctrl)
            bar = horizontalBar_, by = horizontalBar_->singleStep();
        break;
    default:
        break;
    }
    if (!bar) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Set by hand, since setValue does not send the signal that marks the operator's use of the
    // bars.
    operatorScrolled_ = true;
    bar->setValue(bar->value() + by);
    event->accept();
}

void MapView::drawObjects()
{
    picture_->clearDrawing();
    const MapState &map = core_.map;
    const std::array<float, 6> calibration{map.topLat,   map.leftLon,    map.bottomLat,
                                           map.rightLon, map.latPerUnit, map.lonPerUnit};
    // Kept projections hold only for the calibration they were made with; a change in any of the
    // six values discards them all.
    if (calibration != calibration_) {
        projected_.clear();
        calibration_ = calibration;
    }
    const ObjectStore &store = core_.store;
    // Filled from the old table where possible and then put in its place, so positions no longer
    // in the store drop out and objects at the same position are projected once.
    QHash<QString, std::optional<QPoint>> projected;
    projected.reserve(store.count());
    for (qint16 i = 0; i < store.count(); ++i) {
        const InfoObject &o = store.at(i);
        // The space keeps the two texts apart: without it "1" with "23" and "12" with "3" would be
        // the same key.
        const QString key = o.latText + QLatin1Char(' ') + o.lonText;
        auto at = projected.constFind(key);
        if (at == projected.cend()) {
            const auto before = projected_.constFind(key);
            // A position that cannot be projected is kept as an empty result too, so it is not
            // tried again on each redraw; its object gets no ring.
            at = projected.insert(key, before != projected_.cend()
                                           ? *before
                                           : projectObject(map, o.latText, o.lonText));
        }
        if (*at)
            picture_->drawRing(**at, o.name);
    }
    projected_ = std::move(projected);
}

void MapView::printText(const QString &lat, const QString &lon, const QString &printText)
{
    // Adds to the present drawing without clearing it, so this mark lasts only until the next
    // drawObjects.
    if (const std::optional<QPoint> at = projectObject(core_.map, lat, lon))
        picture_->drawRing(*at, printText);
}

QSize MapView::sizeHint() const
{
    return {1024 + barThickness, 640 + barThickness};
}

void MapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBars();
    placePicture();
    // A new size calls for centring again, after the bars have their new ranges; centreOnHome
    // itself refuses once the operator has scrolled.
    centred_ = false;
    centreOnHome();
}

void MapView::wheelEvent(QWheelEvent *event)
{
    // The wheel scrolls the map down and up; with Shift (or a sideways wheel) across.
    operatorScrolled_ = true;
    const QPoint delta = event->angleDelta();
    const bool across = delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
    QScrollBar *bar = across ? horizontalBar_ : verticalBar_;
    // One notch of a usual wheel is 120. A turn of +120 gives one step and lowers the bar's value
    // by three single steps, towards the top or left of the map.
    const int steps = (across && delta.x() != 0 ? delta.x() : delta.y()) / 120;
    bar->setValue(bar->value() - steps * 3 * bar->singleStep());
    event->accept();
}

void MapView::layoutBars()
{
    const int w = width();
    const int h = height();
    // A window smaller than a bar's thickness would give a negative size, so it stops at 0.
    const int innerW = qMax(0, w - barThickness);
    const int innerH = qMax(0, h - barThickness);
    viewport_->setGeometry(0, 0, innerW, innerH);
    horizontalBar_->setGeometry(0, innerH, innerW, barThickness);
    verticalBar_->setGeometry(innerW, 0, barThickness, innerH);
    // Whatever the map's size: the maxima are plain ints here.
    horizontalBar_->setMaximum(qMax(0, picture_->width() - innerW));
    verticalBar_->setMaximum(qMax(0, picture_->height() - innerH));
}

void MapView::placePicture()
{
    picture_->move(-horizontalBar_->value(), -verticalBar_->value());
}

void MapView::readPointer(float x, float y)
{
    const PointerReadout r = pointerReadout(core_.map, x, y);
    applyPointer(core_.map, r);
    Q_EMIT captionChanged(r.caption);
}

void MapView::released(Qt::MouseButton button, float x, float y)
{
    if (button != Qt::LeftButton)
        return;
    // The object goes where the button came up, which is where the pointer
    // last moved to; a release without a movement before it is covered too.
    readPointer(x, y);
    // The store's change signal redraws the objects.
    placeObject(core_.store, core_.map, prompter_, [this] { core_.saveObjects(prompter_); });
}

MapView *setUpMapView(MainWindow &form)
{
    // Done before the view is connected, so that the backend is in place by the first grab.
    installQtMapImageBackend();
    // The form is the parent, so Qt deletes the view together with it and the caller must not.
    auto *view = new MapView(form.core(), form.prompter(), &form);
    form.setMapWidget(view);
    // The keyboard starts on the map: its arrows move the pointer.
    view->picture()->setFocus();
    // The first showing of the window raises activated, which brings in the first map; the refresh
    // button and later activations take the same path.
    QObject::connect(&form, &MainWindow::activated, view, &MapView::grabUIView32Image);
    QObject::connect(&form, &MainWindow::mapRefreshRequested, view, &MapView::grabUIView32Image);
    QObject::connect(view, &MapView::captionChanged, &form, &QWidget::setWindowTitle);
    QObject::connect(view, &MapView::statusMessage, form.statusLabel(), &QLabel::setText);
    return view;
}

} // namespace guidepost
