#pragma once
// Prompts and messages for the windows: QInputDialog and QMessageBox with
// only OK, no icon and the caption "UI-Guidepost", each parented to the
// window that raised it.

#include "base/prompter.h"

#include <QPointer>
#include <QWidget>

namespace guidepost {

class DialogPrompter : public Prompter
{
public:
    explicit DialogPrompter(QWidget *parent = nullptr)
        : parent_(parent)
    {
    }
    void setParent(QWidget *parent) { parent_ = parent; }
    QString ask(const QString &title, const QString &text, const QString &defaultAnswer) override;
    void tell(const QString &text) override;

    QWidget *owner() const;

private:
    // A prompt or box closed: its owner takes the focus back.
    void closed(QWidget *owner);

    QWidget *parent_;
    QPointer<QWidget> lastOwner_;
};

} // namespace guidepost
