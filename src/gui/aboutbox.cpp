/*
 * Builds a small modeless box and closes it on OK, on certain keys or on a left click on its
 * frame. An event filter on the frame and the other child widgets sees their keys first, and
 * keyPressEvent takes those that reach the dialog itself; both leave the decision to closesBox.
 * Closing also deletes the box, so setUpAboutBox gives the menu item a factory that can make a new
 * one.
 */
#include "gui/aboutbox.h"

#include "base/version.h"
#include "gui/mainwindow.h"
#include "gui/windowplacement.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace guidepost {

namespace {

QFont sansBold(qreal points)
{
    // The style hint steers Qt to another sans serif face where no family of this name is
    // installed. The size is fractional because one label asks for 32.25 points.
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

QLabel *makeLabel(const char *name, const QString &text, qreal points, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(sansBold(points));
    // Plain text keeps Qt from guessing that a text with tags in it is rich text.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About UI-Guidepost"));
    // close() deletes the box, so it must be created with new and not on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);

    iconLabel = new QLabel(frame);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setPixmap(QPixmap(QStringLiteral(":/guidepost/guidepost.png")));
    iconLabel->setScaledContents(true);
    iconLabel->setFixedSize(96, 96);

    companyProductLabel = makeLabel("companyProductLabel", QStringLiteral("UI-View32"), 18, frame);
    productNameLabel = makeLabel("productNameLabel", QStringLiteral("UI-Guidepost"), 32.25, frame);
    platformLabel = makeLabel("platformLabel", tr("Platform: Linux, with its own station"), 15.75,
                              frame);
    versionLabel = makeLabel("versionLabel", versionText(), 12, frame);

    okButton = new QPushButton(tr("OK"), frame);
    okButton->setObjectName(QStringLiteral("okButton"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::close);

    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    // The icon spans the rows of the three upper labels; the version and OK follow below them in
    // the second column.
    grid->addWidget(iconLabel, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(companyProductLabel, 0, 1);
    grid->addWidget(productNameLabel, 1, 1);
    grid->addWidget(platformLabel, 2, 1);
    grid->addWidget(versionLabel, 3, 1);
    grid->addWidget(okButton, 4, 1, Qt::AlignRight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(frame);
    // The layout holds the dialog at its size hint, so it cannot be resized but grows with longer
    // translated texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The box sees keys before its controls do, and a click on the frame.
    frame->installEventFilter(this);
    // This has to come after the last control is made, as later ones would miss the filter. The
    // search goes through all levels and finds the frame again; installing the same filter twice
    // does not make it run twice.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    // The size must be settled first, since centring depends on it.
    adjustSize();
    centreOnScreen(this);
}

QString AboutBox::versionText()
{
    return tr("Version %1").arg(versionNumber());
}

bool AboutBox::closesBox(const QKeyEvent &event)
{
    // These keys are named because their text is empty or a control character, which the test
    // below turns down. "a" and the space bar pass that test; Tab, Ctrl+C and the arrows do not,
    // so Tab still moves the focus.
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        return true;
    default:
        break;
    }
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

bool AboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        if (closesBox(*static_cast<QKeyEvent *>(event))) {
            close();
            // Returning true keeps the key from the control that had the focus. The box still
            // exists at this point, because deletion on close is deferred to the event loop.
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease && watched == frame) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A button pressed on the frame but let go outside it still reports its release to the
        // frame, so the position is checked; dragging off cancels the click.
        if (mouse->button() == Qt::LeftButton
            && frame->rect().contains(mouse->position().toPoint())) {
            close();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AboutBox::keyPressEvent(QKeyEvent *event)
{
    if (closesBox(*event)) {
        close();
        return;
    }
    // Arrows and function keys do nothing here; in particular no button
    // takes them as a reason to close.
    event->ignore();
}

void setUpAboutBox(MainWindow &form)
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/guidepost/guidepost.png")));
    QAction *menuAbout = form.menuBar()->addAction(AboutBox::tr("&About"));
    menuAbout->setObjectName(QStringLiteral("menuAbout"));
    // The lambda shares ownership of the opener, which therefore lives as long as the connection.
    // The factory holds form by reference; the connection ends with form, so it is not called
    // after that.
    auto box = std::make_shared<OpenOnce<AboutBox>>([&form] { return new AboutBox(&form); });
    QObject::connect(menuAbout, &QAction::triggered, &form, [box] { box->open(); });
}

} // namespace guidepost
