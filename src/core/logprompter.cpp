#include "core/logprompter.h"

#include "core/shelllog.h"

namespace guidepost {

QString LogPrompter::ask(const QString &title, const QString &, const QString &)
{
    qCInfo(lcShell).noquote() << "No one to answer:" << title;
    return {};
}

void LogPrompter::tell(const QString &text)
{
    qCWarning(lcShell).noquote() << QString(text).replace(u'\r', u' ');
}

} // namespace guidepost
