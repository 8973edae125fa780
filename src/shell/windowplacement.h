#pragma once
// Placing the program's windows: centred on the screen they open on.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace guidepost {

inline void centreOnScreen(QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = w->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    w->move(frame.topLeft());
}

} // namespace guidepost
