#pragma once
// Placing the program's windows: centred on the screen they open on.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace guidepost {

// The frame of the program's fixed dialogs: a title and a close box, no
// minimise or maximise buttons.
inline constexpr Qt::WindowFlags fixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
    | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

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
