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

    void deleteClicked();
    void undoClicked();
    void editTextClicked();
    void editNameClicked();

public Q_SLOTS:
    void done(int result) override;

Q_SIGNALS:
    // The copy went back into the store and the object file was written.
    void objectsWrittenBack();

protected:
    void closeEvent(QCloseEvent *event) override;
    // The list's keys: Delete deletes, Enter edits the text, the first Down
    // selects the first line.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectionChanged();
    void selectLine(int row);
    void replaceLine(int row);
    void closing();

    GuidepostCore &core_;
    Prompter &prompter_;
    ObjectsEditor editor_;
    QListWidget *objectList = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *undoButton = nullptr;
    QPushButton *closeButton = nullptr;
    QPushButton *editTextButton = nullptr;
    QPushButton *editNameButton = nullptr;
    bool closed_ = false;
};

// Objects > Maintain and the tool strip's "Edit Objects" button; the editor
// closes (and saves) before the main window's withdrawals. refreshMap, when
// given, takes the map afresh after each write-back.
void setUpObjectsEditor(MainWindow &form, std::function<void()> refreshMap = {});

} // namespace guidepost
