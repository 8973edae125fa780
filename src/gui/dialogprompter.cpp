#include "gui/dialogprompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace guidepost {

QWidget *DialogPrompter::owner() const
{
    // The window that raised the prompt, so that the focus goes back there
    // when it closes; the main window when none of ours is active.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return parent_;
}

QString DialogPrompter::ask(const QString &title, const QString &text, const QString &defaultAnswer)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(owner(), title, text, QLineEdit::Normal,
                                                 defaultAnswer, &ok);
    return ok ? answer : QString();
}

void DialogPrompter::tell(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("UI-Guidepost"), text, QMessageBox::Ok,
                    owner());
    box.exec();
}

} // namespace guidepost
