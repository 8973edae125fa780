#pragma once
// A Prompter answered from a script: each ask() takes the next answer, and
// every question and message is recorded for the test to compare.

#include "base/prompter.h"

#include <QString>
#include <QStringList>

namespace guidepost::test {

class ScriptedPrompter : public Prompter
{
public:
    struct Question
    {
        QString title;
        QString text;
        QString defaultAnswer;
    };

    explicit ScriptedPrompter(QStringList script = {})
        : answers(std::move(script))
    {
    }

    QString ask(const QString &title, const QString &text, const QString &defaultAnswer) override;
    void tell(const QString &text) override;

    QStringList answers; // consumed front to back; none left answers ""
    QList<Question> questions; // every ask, in order
    QStringList messages; // every tell, in order
};

} // namespace guidepost::test
