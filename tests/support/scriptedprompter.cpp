/*
 * Logs each question before taking its answer from the front of the list, so a test can compare
 * prompts even after the answers have run out.
 */
#include "support/scriptedprompter.h"

namespace guidepost::test {

QString ScriptedPrompter::ask(const QString &title, const QString &text,
                              const QString &defaultAnswer)
{
    questions.append({title, text, defaultAnswer});
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

void ScriptedPrompter::tell(const QString &text)
{
    messages.append(text);
}

} // namespace guidepost::test
