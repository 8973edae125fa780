#pragma once
// Input prompts and message boxes, one small interface. The windows answer it
// with QInputDialog and QMessageBox; tests answer it from a script; the
// daemon logs what it is told.

#include <QString>

namespace guidepost {

class Prompter
{
public:
    virtual ~Prompter() = default;
    // An empty answer means Cancel as well; callers trim the answer.
    virtual QString ask(const QString &title, const QString &text, const QString &defaultAnswer)
        = 0;
    // A message box with only OK, caption "UI-Guidepost".
    virtual void tell(const QString &text) = 0;
};

} // namespace guidepost
