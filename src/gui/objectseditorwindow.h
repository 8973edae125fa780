#pragma once
// The Objects editor window: the list of info objects with Delete, Undo,
// Close, Edit Text and Edit Name. It works on a copy of the store and writes
// it back every time it closes.

#include "objects/objectseditor.h"

#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;

namespace guidepost {

class MainWindow;
class GuidepostCore;
class Prompter;

class ObjectsEditorWindow : public QDialog
{
    Q_OBJECT
public:
    ObjectsEditorWindow(GuidepostCore &core, Prompter &prompter, QWidget *parent = nullptr);
    ~ObjectsEditorWindow() override;

    const ObjectsEditor &editor() const { return editor_; }

    void Command1_Click(); // Delete
    void Command3_Click(); // Undo
    void Command4_Click(); // Edit Text
    void Command5_Click(); // Edit Name

public Q_SLOTS:
    void done(int result) override;

Q_SIGNALS:
    // The copy went back into the store and the object file was written.
    void objectsWrittenBack();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void List1_Click();
    void selectLine(int row);
    void replaceLine(int row);
    void closing();

    GuidepostCore &core_;
    Prompter &prompter_;
    ObjectsEditor editor_;
    QListWidget *List1 = nullptr;
    QPushButton *Command1 = nullptr; // Delete
    QPushButton *Command3 = nullptr; // Undo
    QPushButton *Command2 = nullptr; // Close
    QPushButton *Command4 = nullptr; // Edit Text
    QPushButton *Command5 = nullptr; // Edit Name
    bool closed_ = false;
};

// Objects > Maintain and the tool strip's "Edit Objects" button; the editor
// closes (and saves) before the main window's withdrawals. refreshMap, when
// given, takes the map afresh after each write-back.
void setUpObjectsEditor(MainWindow &form, std::function<void()> refreshMap = {});

} // namespace guidepost
