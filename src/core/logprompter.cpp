/*
 * Logs what windows would show; a question is cancelled by returning a null string.
 */
#include "core/logprompter.h"

#include "core/corelog.h"

namespace guidepost {

QString LogPrompter::ask(const QString &title, const QString &, const QString &)
{
    qCInfo(lcCore).noquote() << "No one to answer:" << title;
    return {};
}

void LogPrompter::tell(const QString &text)
{
    // A carriage return would garble the log line.
    qCWarning(lcCore).noquote() << QString(text).replace(u'\r', u' ');
}

} // namespace guidepost
