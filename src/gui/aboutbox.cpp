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
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setFrameShadow(QFrame::Sunken);

    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/guidepost/guidepost.png")));
    Image1->setScaledContents(true);
    Image1->setFixedSize(96, 96);

    lblCompanyProduct = makeLabel("lblCompanyProduct", QStringLiteral("UI-View32"), 18, Frame1);
    lblProductName = makeLabel("lblProductName", QStringLiteral("UI-Guidepost"), 32.25, Frame1);
    lblPlatform = makeLabel("lblPlatform", QStringLiteral("Platform 95/98 et al"), 15.75, Frame1);
    lblVersion = makeLabel("lblVersion", versionText(), 12, Frame1);

    Command1 = new QPushButton(QStringLiteral("OK"), Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    connect(Command1, &QPushButton::clicked, this, &QDialog::close);

    auto *grid = new QGridLayout(Frame1);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    grid->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(lblCompanyProduct, 0, 1);
    grid->addWidget(lblProductName, 1, 1);
    grid->addWidget(lblPlatform, 2, 1);
    grid->addWidget(lblVersion, 3, 1);
    grid->addWidget(Command1, 4, 1, Qt::AlignRight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Frame1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The box sees keys before its controls do, and a click on the frame.
    Frame1->installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    adjustSize();
    centreOnScreen(this);
}

QString AboutBox::versionText()
{
    return QStringLiteral("Version ") + versionNumber();
}

bool AboutBox::closesBox(const QKeyEvent &event)
{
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
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease && watched == Frame1) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton
            && Frame1->rect().contains(mouse->position().toPoint())) {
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
    QAction *menuAbout = form.menuBar()->addAction(QStringLiteral("&About"));
    menuAbout->setObjectName(QStringLiteral("menuAbout"));
    auto box = std::make_shared<QPointer<AboutBox>>();
    QObject::connect(menuAbout, &QAction::triggered, &form, [&form, box] {
        AboutBox *w = *box;
        if (!w) {
            w = new AboutBox(&form);
            *box = w;
        }
        w->show();
        w->raise();
        w->activateWindow();
    });
}

} // namespace guidepost
