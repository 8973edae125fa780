#pragma once
// Placing and measuring the program's windows: centred on the screen they
// open on, their layout lengths given in twips.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace guidepost {

// Layout lengths are twips on the original: 15 twips make a pixel, and a
// length rounds to the nearest pixel.
constexpr int twips(int t)
{
    return (t + 7) / 15;
}

// The frame of the program's fixed dialogs: a title and a close box, no
// minimise or maximise buttons.
inline constexpr Qt::WindowFlags fixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint
                                                    | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                    | Qt::WindowCloseButtonHint
                                                    | Qt::MSWindowsFixedSizeDialogHint;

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
