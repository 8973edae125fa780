#include "gui/dialogprompter.h"

#include <QInputDialog>
#include <QMessageBox>

namespace guidepost {

QString DialogPrompter::ask(const QString &title, const QString &text,
                            const QString &defaultAnswer)
{
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent_, title, text, QLineEdit::Normal, defaultAnswer, &ok);
    return ok ? answer : QString();
}

void DialogPrompter::tell(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("UI-Guidepost"), text, QMessageBox::Ok,
                    parent_);
    box.exec();
}

} // namespace guidepost
