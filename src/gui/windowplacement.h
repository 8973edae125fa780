#pragma once
// Placing and measuring the program's windows: on the screen they open on
// and within it, their layout lengths given in twips, and the windows the
// program keeps only one of.

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <functional>

class QScrollArea;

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

// Room a window manager's frame takes around a window that has not been
// shown yet (its frame is unknown until then): a title bar and borders.
inline constexpr QSize frameAllowance{12, 40};

// The screen w opens on, or the primary one.
QScreen *screenOf(const QWidget *w);

// The room for a window's contents on its screen: the available area less
// the frame.
QSize roomOnScreen(const QWidget *w);

// Shrinks w to the room on its screen where it would not fit (its layout
// must allow that: a scroll area, a list that scrolls) and moves it so that
// all of it, frame included, lies on the screen.
void keepOnScreen(QWidget *w);

// Shrunk to the room on its screen where it is larger, then centred on it.
void centreOnScreen(QWidget *w);

// Wraps body in a scroll area without a frame that shows it whole where
// there is room and scrolls where there is not.
QScrollArea *scrolled(QWidget *body, QWidget *parent);

// Shows window and brings it forward, out of its minimised state too.
void bringForward(QWidget *window);

// A window the program keeps only one of: opening it again brings the open
// one forward instead of making another.
template<typename W> class OpenOnce
{
public:
    explicit OpenOnce(std::function<W *()> make)
        : make_(std::move(make))
    {
    }

    // The open window, or nullptr.
    W *window() const { return window_; }

    // Makes the window when none is open, runs prepare on it (when given)
    // and brings it forward.
    W *open(const std::function<void(W *)> &prepare = {})
    {
        if (!window_)
            window_ = make_();
        if (prepare)
            prepare(window_);
        bringForward(window_);
        return window_;
    }

private:
    std::function<W *()> make_;
    QPointer<W> window_;
};

} // namespace guidepost
