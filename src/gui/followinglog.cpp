/*
 * Keeps a shared flag for each log view, true while its scroll bar stands at the maximum, and lets
 * it decide whether a grown range moves the view to the new end.
 */
#include "gui/followinglog.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include <memory>

namespace guidepost {

void followNewLines(QPlainTextEdit *log)
{
    QScrollBar *down = log->verticalScrollBar();
    auto following = std::make_shared<bool>(true);
    // When the maximum grows from 100 to 110, the flag still tells whether the view stood at 100,
    // as growth alone does not change the value.
    QObject::connect(down, &QScrollBar::rangeChanged, log, [down, following](int, int max) {
        if (*following)
            down->setValue(max);
    });
    QObject::connect(down, &QScrollBar::valueChanged, log,
                     [down, following](int value) { *following = value == down->maximum(); });
}

} // namespace guidepost
