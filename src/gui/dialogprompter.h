#pragma once
// Prompts and messages for the windows: QInputDialog and QMessageBox with
// only OK, no icon and the caption "UI-Guidepost", each parented to the
// window that raised it.

#include "base/prompter.h"

class QWidget;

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
    QWidget *parent_;
};

} // namespace guidepost
