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

namespace guidepost {

namespace {

constexpr int barThickness = twips(255);
constexpr int smallChange = twips(250);
constexpr int largeChange = twips(500);
constexpr double ringRadius = 20.0; // picture units
constexpr int ringPen = 4; // pixels
constexpr int cursorArm = 12; // pixels, the keyboard pointer's cross

} // namespace

// ---------------------------------------------------------------- MapPicture

MapPicture::MapPicture(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Map"));
    setAccessibleDescription(tr("Arrow keys move the pointer, Enter places an object there"));
    resize(0, 0);
}

void MapPicture::setKeyboardCursor(QPoint pixel)
{
    const QPoint was = cursor_;
    cursor_ = QPoint(qBound(0, pixel.x(), qMax(0, width() - 1)),
                     qBound(0, pixel.y(), qMax(0, height() - 1)));
    update(QRect(was - QPoint(cursorArm + 1, cursorArm + 1), QSize(2, 2) * (cursorArm + 1)));
    update(QRect(cursor_ - QPoint(cursorArm + 1, cursorArm + 1), QSize(2, 2) * (cursorArm + 1)));
    Q_EMIT keyboardCursorMoved(cursor_);
    const QPointF u = toUnits(QPointF(cursor_));
    Q_EMIT pointerMoved(float(u.x()), float(u.y()));
}

void MapPicture::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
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
        const QPointF u = toUnits(QPointF(cursor_));
        Q_EMIT buttonReleased(Qt::LeftButton, float(u.x()), float(u.y()));
        return;
    }
    default:
        event->ignore();
        return;
    }
    setKeyboardCursor(to);
    Q_EMIT keyboardCursorMovedByKeys();
}

void MapPicture::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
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
    extent_ = QSize(width, height);
}

void MapPicture::setImage(const QImage &image)
{
    image_ = image;
    resize(image_.size());
    update();
}

QPointF MapPicture::toUnits(QPointF pixel) const
{
    if (image_.isNull() || extent_.isEmpty())
        return pixel;
    return {pixel.x() * extent_.width() / image_.width(),
            pixel.y() * extent_.height() / image_.height()};
}

QPointF MapPicture::toPixels(QPointF units) const
{
    if (image_.isNull() || extent_.isEmpty())
        return units;
    return {units.x() * image_.width() / extent_.width(),
            units.y() * image_.height() / extent_.height()};
}

void MapPicture::clearDrawing()
{
    marks_.clear();
    // The ring's size follows the picture units, as everything drawn does.
    const QPointF r = toPixels(QPointF(ringRadius, ringRadius));
    radiusX_ = r.x();
    radiusY_ = r.y();
    metrics_ = fontMetrics();
    cleared_ = true;
    update();
}

void MapPicture::drawRing(QPoint centreUnits, const QString &label)
{
    Mark m;
    m.centre = toPixels(QPointF(centreUnits));
    m.label = label;
    const QFontMetrics &fm = metrics_;
    // The label's top left corner is at the ring's centre.
    m.textOrigin = QPointF(m.centre.x(), m.centre.y() + fm.ascent());
    const double grow = ringPen / 2.0 + 1.0;
    const QRectF ring(m.centre.x() - radiusX_ - grow, m.centre.y() - radiusY_ - grow,
                      2 * (radiusX_ + grow), 2 * (radiusY_ + grow));
    // A bound, not the exact width: it only decides what a repaint skips,
    // and measuring every label would cost more than drawing them.
    const QRectF text(m.centre.x(), m.centre.y(), fm.maxWidth() * label.size() + 2, fm.height());
    m.bounds = ring.united(text).toAlignedRect();
    // After a clear the whole picture is repainted anyway; marking each ring
    // as well would cost more than all the drawing.
    if (!cleared_)
        update(m.bounds);
    marks_.push_back(std::move(m));
}

void MapPicture::paintEvent(QPaintEvent *event)
{
    cleared_ = false;
    QPainter p(this);
    const QRect exposed = event->rect();
    // The widget paints itself opaque, so a map with transparent parts needs
    // the background first, or rings of an earlier drawing show through.
    if (image_.isNull() || image_.hasAlphaChannel())
        p.fillRect(exposed, palette().window());
    if (!image_.isNull())
        p.drawImage(exposed.topLeft(), image_, exposed);

    // Later objects over earlier ones: each ring with its label, in store order.
    const QPen ring(Qt::black, ringPen);
    const QPen label(Qt::white);
    p.setBrush(Qt::NoBrush);
    for (const Mark &m : marks_) {
        if (!m.bounds.intersects(exposed))
            continue;
        p.setPen(ring);
        p.drawEllipse(m.centre, radiusX_, radiusY_);
        p.setPen(label);
        p.drawText(m.textOrigin, m.label);
    }

    // The keyboard's pointer, while the map has the focus: a cross in both
    // black and white, seen on any map.
    if (hasFocus() && cursor_.x() >= 0) {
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
        connect(bar, &QScrollBar::valueChanged, this, &MapView::placePicture);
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
    layoutBars();
    placePicture();

    if (!calibrateMap(core_.map, *host, grab.extentWidth, grab.extentHeight))
        Q_EMIT statusMessage(tr("Problem Loading Map Information"));
    drawObjects();
    centreOnHome();
}

void MapView::setHomePosition(const QString &lat, const QString &lon)
{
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
    centred_ = true;
    const QString lat = homeLat_.isEmpty() ? core_.settings.GUIDEPOST_LAT : homeLat_;
    const QString lon = homeLon_.isEmpty() ? core_.settings.GUIDEPOST_LON : homeLon_;
    const std::optional<QPoint> at = projectObject(core_.map, lat, lon);
    if (!at)
        return;
    const QPointF pixel = picture_->toPixels(QPointF(*at));
    horizontalBar_->setValue(int(pixel.x()) - viewport_->width() / 2);
    verticalBar_->setValue(int(pixel.y()) - viewport_->height() / 2);
    picture_->setKeyboardCursor(pixel.toPoint());
}

void MapView::keepInSight(QPoint pixel)
{
    const int margin = 24;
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
    operatorScrolled_ = true;
    bar->setValue(bar->value() + by);
    event->accept();
}

void MapView::drawObjects()
{
    picture_->clearDrawing();
    const ObjectStore &store = core_.store;
    for (qint16 i = 0; i < store.count(); ++i) {
        const InfoObject &o = store.at(i);
        printText(o.latText, o.lonText, o.name);
    }
}

void MapView::printText(const QString &lat, const QString &lon, const QString &printText)
{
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
    const int steps = (across && delta.x() != 0 ? delta.x() : delta.y()) / 120;
    bar->setValue(bar->value() - steps * 3 * bar->singleStep());
    event->accept();
}

void MapView::layoutBars()
{
    const int w = width();
    const int h = height();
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
    installQtMapImageBackend();
    auto *view = new MapView(form.core(), form.prompter(), &form);
    form.setMapWidget(view);
    // The keyboard starts on the map: its arrows move the pointer.
    view->picture()->setFocus();
    QObject::connect(&form, &MainWindow::activated, view, &MapView::grabUIView32Image);
    QObject::connect(&form, &MainWindow::mapRefreshRequested, view, &MapView::grabUIView32Image);
    QObject::connect(view, &MapView::captionChanged, &form, &QWidget::setWindowTitle);
    QObject::connect(view, &MapView::statusMessage, form.statusLabel(), &QLabel::setText);
    return view;
}

} // namespace guidepost
