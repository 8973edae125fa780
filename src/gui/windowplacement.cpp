/*
 * Fits windows into the usable area of their screen and brings them to the front. The sizing and
 * moving functions take their screen from screenOf() and their limits from roomOnScreen(), so they
 * agree on both; centring and bringing forward end in or pass through keepOnScreen().
 */
#include "gui/windowplacement.h"

#include <QFrame>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>

namespace guidepost {

QScreen *screenOf(const QWidget *w)
{
    // The parent's screen comes first, so a dialog is measured for the screen its parent is on.
    if (QWidget *parent = w->parentWidget())
        if (QScreen *s = parent->window()->screen())
            return s;
    return w->screen() ? w->screen() : QGuiApplication::primaryScreen();
}

QSize roomOnScreen(const QWidget *w)
{
    QScreen *screen = screenOf(w);
    // With no screen the limit is Qt's largest widget size, which leaves sizes as they are.
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    // For example, 1920 x 1040 available leaves 1908 x 1000 for the contents.
    return screen->availableGeometry().size() - frameAllowance;
}

void keepOnScreen(QWidget *w)
{
    QScreen *screen = screenOf(w);
    if (!screen)
        return;
    QRect room = screen->availableGeometry();
    const QSize fit = w->size().boundedTo(roomOnScreen(w));
    // The minimum size wins over the fit, so a window can remain larger than the room.
    if (fit != w->size())
        w->resize(fit.expandedTo(w->minimumSize()));
    // The frame as it will be: the real one once shown, the allowance before.
    const QSize margins = w->isVisible() ? w->frameGeometry().size() - w->size() : frameAllowance;
    QRect frame(w->pos(), w->size() + margins);
    // Below the main window's menu bar where there is room: its menus stay
    // in reach.
    if (auto *main = qobject_cast<QMainWindow *>(w->parentWidget() ? w->parentWidget()->window()
                                                                   : nullptr);
        main && main->isVisible() && main->menuWidget()) {
        const int below
            = main->menuWidget()->mapToGlobal(QPoint(0, main->menuWidget()->height())).y();
        if (below > room.top() && room.bottom() - below >= frame.height())
            room.setTop(below);
    }
    // Right and bottom are corrected before left and top: a frame too large for the room then
    // overhangs at the right and bottom, and its title bar stays reachable.
    if (frame.right() > room.right())
        frame.moveRight(room.right());
    if (frame.bottom() > room.bottom())
        frame.moveBottom(room.bottom());
    if (frame.left() < room.left())
        frame.moveLeft(room.left());
    if (frame.top() < room.top())
        frame.moveTop(room.top());
    // move() places the frame's corner, not that of the contents, so the frame's top left is
    // passed.
    w->move(frame.topLeft());
}

void centreOnScreen(QWidget *w)
{
    QScreen *screen = screenOf(w);
    if (!screen)
        return;
    const QSize fit = w->size().boundedTo(roomOnScreen(w));
    if (fit != w->size())
        w->resize(fit.expandedTo(w->minimumSize()));
    const QSize margins = w->isVisible() ? w->frameGeometry().size() - w->size() : frameAllowance;
    QRect frame(QPoint(), w->size() + margins);
    frame.moveCenter(screen->availableGeometry().center());
    w->move(frame.topLeft());
    // The centred frame may still cover the parent's menu bar; this moves it below where it fits.
    keepOnScreen(w);
}

QScrollArea *scrolled(QWidget *body, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The fields inside take the focus; the area scrolls to each.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setWidget(body);
    // As large as the body where the screen has the room.
    area->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    return area;
}

void bringForward(QWidget *window)
{
    // Clears only the minimised bit, so a maximised window comes back maximised.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    keepOnScreen(window);
    window->raise();
    window->activateWindow();
}

} // namespace guidepost
