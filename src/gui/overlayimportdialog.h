#pragma once
// The Open Overlay window: the files of the overlay folder, the first line
// of the selected one, and its import by a double click, Enter or Import.

#include <QDialog>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace guidepost {

class MainWindow;
class GuidepostCore;
class Prompter;

class OverlayImportDialog : public QDialog
{
    Q_OBJECT
public:
    OverlayImportDialog(GuidepostCore &core, Prompter &prompter, QWidget *parent = nullptr);

    QString overlayPath;

    void listOverlayFiles(const QString &folder);
    // Imports the named file of the overlay folder, redraws, saves, closes.
    void importFile(const QString &name);

Q_SIGNALS:
    // Objects came into the store and the object file was written.
    void objectsImported();

private:
    void selectionChanged();
    void importSelected();

    GuidepostCore &core_;
    Prompter &prompter_;
    QLabel *firstLineLabel = nullptr;
    QListWidget *fileList = nullptr;
    QPushButton *importButton = nullptr;
};

// Objects > Export and Objects > Import, each with "UI-View Overlay".
void setUpOverlayMenus(MainWindow &form);

} // namespace guidepost
