#include "gui/mapview.h"

#include "core/guidepostcore.h"
#include "gui/mainwindow.h"
#include "gui/qtmapimagebackend.h"
#include "gui/windowplacement.h"
#include "map/calibration.h"
#include "map/maplog.h"
#include "map/projection.h"
#include "objects/placing.h"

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

} // namespace

// ---------------------------------------------------------------- MapPicture

MapPicture::MapPicture(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(0, 0);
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
    Picture1 = new MapPicture(viewport_);

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    for (QScrollBar *bar : {HScroll1, VScroll1}) {
        bar->setMinimum(0);
        bar->setMaximum(0);
        bar->setSingleStep(smallChange);
        bar->setPageStep(largeChange);
        connect(bar, &QScrollBar::valueChanged, this, &MapView::placePicture);
    }

    connect(Picture1, &MapPicture::pointerMoved, this, &MapView::readPointer);
    connect(Picture1, &MapPicture::buttonReleased, this, &MapView::released);
    connect(&core_, &GuidepostCore::mapHasChanged, this, &MapView::grabUIView32Image);
    connect(&core_.store, &ObjectStore::changed, this, &MapView::drawObjects);
}

void MapView::grabUIView32Image()
{
    UivMap *host = core_.host.mUivMap;
    if (!host)
        return;
    const MapGrab grab = takeMapFromHost(*host);
    Picture1->setExtent(grab.extentWidth, grab.extentHeight);
    if (!grab.copied)
        return;
    if (!grab.image.canConvert<QImage>()) {
        qCWarning(lcMap) << "The station handed over no image";
        return;
    }
    const QImage image = qvariant_cast<QImage>(grab.image);
    if (image.isNull())
        return;
    Picture1->setImage(image);
    layoutBars();
    placePicture();

    if (!calibrateMap(core_.map, *host, grab.extentWidth, grab.extentHeight))
        Q_EMIT statusMessage(QStringLiteral("Problem Loading Map Information"));
    drawObjects();
}

void MapView::drawObjects()
{
    Picture1->clearDrawing();
    const ObjectStore &store = core_.store;
    for (qint16 i = 0; i < store.count(); ++i) {
        const InfoObject &o = store.at(i);
        printText(o.latText, o.lonText, o.name);
    }
}

void MapView::printText(const QString &lat, const QString &lon, const QString &printText)
{
    if (const std::optional<QPoint> at = projectObject(core_.map, lat, lon))
        Picture1->drawRing(*at, printText);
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
}

void MapView::wheelEvent(QWheelEvent *event)
{
    // The wheel scrolls the map down and up; with Shift (or a sideways wheel) across.
    const QPoint delta = event->angleDelta();
    const bool across = delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
    QScrollBar *bar = across ? HScroll1 : VScroll1;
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
    HScroll1->setGeometry(0, innerH, innerW, barThickness);
    VScroll1->setGeometry(innerW, 0, barThickness, innerH);
    // Whatever the map's size: the maxima are plain ints here.
    HScroll1->setMaximum(qMax(0, Picture1->width() - innerW));
    VScroll1->setMaximum(qMax(0, Picture1->height() - innerH));
}

void MapView::placePicture()
{
    Picture1->move(-HScroll1->value(), -VScroll1->value());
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
    QObject::connect(&form, &MainWindow::activated, view, &MapView::grabUIView32Image);
    QObject::connect(&form, &MainWindow::mapRefreshRequested, view, &MapView::grabUIView32Image);
    QObject::connect(view, &MapView::captionChanged, &form, &QWidget::setWindowTitle);
    QObject::connect(view, &MapView::statusMessage, form.statusLabel(), &QLabel::setText);
    return view;
}

} // namespace guidepost
