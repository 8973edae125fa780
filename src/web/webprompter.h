#pragma once
// A Prompter for requests from the web: the prompts are answered with what
// the browser sent, in order, and what the windows would show in a message
// box is kept for the reply.

#include "base/prompter.h"

#include <QStringList>

namespace guidepost {

class WebPrompter : public Prompter
{
public:
    explicit WebPrompter(QStringList answers = {})
        : answers_(std::move(answers))
    {
    }

    QString ask(const QString &, const QString &, const QString &) override
    {
        return answers_.isEmpty() ? QString() : answers_.takeFirst();
    }
    void tell(const QString &text) override { told << text; }

    QStringList told;

private:
    QStringList answers_;
};

} // namespace guidepost
