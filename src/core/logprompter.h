#pragma once
// The Prompter of the program without windows: nobody is there to answer,
// so every question is cancelled and every message goes to the log.

#include "base/prompter.h"

namespace guidepost {

class LogPrompter : public Prompter
{
public:
    QString ask(const QString &title, const QString &text, const QString &defaultAnswer) override;
    void tell(const QString &text) override;
};

} // namespace guidepost
