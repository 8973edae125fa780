#include "gui/dialogprompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

namespace guidepost {

QWidget *DialogPrompter::owner() const
{
    // The window that raised the prompt, so that the focus goes back there
    // when it closes; the main window when none of ours is active.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    // Right after a box closes no window is active yet (the window manager
    // has not handed the focus back): a box that follows at once belongs
    // to the window the one before belonged to.
    if (lastOwner_ && lastOwner_->isVisible())
        return lastOwner_;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return parent_;
}

void DialogPrompter::closed(QWidget *owner)
{
    if (!owner || !owner->isVisible())
        return;
    // Without this the window manager gives the focus to whichever window
    // it likes, often the main window, and the operator's next Enter goes
    // there.
    owner->raise();
    owner->activateWindow();
    lastOwner_ = owner;
    // Only a box that follows straight away takes the same owner.
    QTimer::singleShot(0, owner, [this, owner] {
        if (lastOwner_ == owner)
            lastOwner_ = nullptr;
    });
}

QString DialogPrompter::ask(const QString &title, const QString &text, const QString &defaultAnswer)
{
    QWidget *from = owner();
    QInputDialog dialog(from);
    dialog.setWindowTitle(title);
    dialog.setLabelText(text);
    dialog.setTextValue(defaultAnswer);
    dialog.setInputMode(QInputDialog::TextInput);
    // Wide enough for its title, which a frame would otherwise cut.
    const int titleWidth = dialog.fontMetrics().horizontalAdvance(title) + 120;
    dialog.setMinimumWidth(qMax(dialog.minimumSizeHint().width(), titleWidth));
    const bool ok = dialog.exec() == QDialog::Accepted;
    const QString answer = dialog.textValue();
    closed(from);
    return ok ? answer : QString();
}

void DialogPrompter::tell(const QString &text)
{
    QWidget *from = owner();
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("UI-Guidepost"), text, QMessageBox::Ok,
                    from);
    box.exec();
    closed(from);
}

} // namespace guidepost
