#pragma once
// A read-only log view that follows new lines while it shows the last one:
// scrolled up, it stays where the operator put it; scrolled back to the end,
// it follows again.

class QPlainTextEdit;

namespace guidepost {

// The view's range grows only once the new line is laid out, after the
// append: so the view follows on the range's change, not on the append.
void followNewLines(QPlainTextEdit *log);

} // namespace guidepost
