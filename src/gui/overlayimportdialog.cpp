/*
 * Lets the operator pick a file from the overlay folder and bring its objects into the store. The
 * folder is read once, when the window is built; selecting a name previews the file's first line,
 * and a double click or the Import button passes the name to importFile, which reports, announces,
 * saves and closes. Names in the list are joined to overlayPath as they stand, so the list and
 * that path must belong to the same folder. The menu set-up also offers the export, which runs
 * directly without a window of its own.
 */
#include "gui/overlayimportdialog.h"

#include "base/prompter.h"
#include "core/guidepostcore.h"
#include "gui/mainwindow.h"
#include "gui/windowplacement.h"
#include "overlay/overlay.h"

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace guidepost {

// The list is filled before its signals are connected, and the window is measured and centred
// last, when its contents are complete.
OverlayImportDialog::OverlayImportDialog(GuidepostCore &core, Prompter &prompter, QWidget *parent)
    : QDialog(parent, fixedDialogFlags)
    , core_(core)
    , prompter_(prompter)
{
    setObjectName(QStringLiteral("OverlayImportDialog"));
    setWindowTitle(tr("Open Overlay"));
    // The window is deleted once closed, so each opening builds a new one and reads the folder
    // again.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("Picture1"));
    strip->setFrameShape(QFrame::StyledPanel);
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(4, 2, 4, 2);
    firstLineLabel = new QLabel(strip);
    firstLineLabel->setObjectName(QStringLiteral("firstLineLabel"));
    // The line comes from a file, so it is shown literally; text that looks like markup is not
    // interpreted.
    firstLineLabel->setTextFormat(Qt::PlainText);
    stripLayout->addWidget(firstLineLabel);

    auto *how = new QLabel(tr("Choose an overlay and press Enter or Import, or double-click it."),
                           this);
    how->setObjectName(QStringLiteral("howToImport"));
    how->setWordWrap(true);

    // Two columns of names, sorted, scrolled sideways as the original list.
    fileList = new QListWidget(this);
    fileList->setObjectName(QStringLiteral("fileList"));
    // Names run down the first column and wrap into the next, so a long list grows sideways and
    // needs only the horizontal bar.
    fileList->setFlow(QListView::TopToBottom);
    fileList->setWrapping(true);
    fileList->setResizeMode(QListView::Adjust);
    fileList->setSelectionMode(QAbstractItemView::SingleSelection);
    fileList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fileList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int listWidth = twips(6000);
    fileList->setFixedSize(listWidth, twips(3600));
    // Half the width less 4 pixels lets two columns fit inside the frame: a list 400 pixels wide
    // gets cells of 196, together 392.
    fileList->setGridSize(QSize(listWidth / 2 - 4, fileList->fontMetrics().height() + 2));
    fileList->setUniformItemSizes(true);
    // Only the painting is shortened; the item keeps the whole name, which is what the import
    // uses.
    fileList->setTextElideMode(Qt::ElideRight);
    fileList->setAccessibleName(tr("Overlay files"));
    strip->setFixedWidth(listWidth);
    how->setFixedWidth(listWidth);

    // The default button: Enter in the list imports the selected file.
    importButton = new QPushButton(tr("&Import"), this);
    importButton->setObjectName(QStringLiteral("importButton"));
    importButton->setDefault(true);
    // Stays disabled until a file is selected, so Enter does nothing before that.
    importButton->setEnabled(false);
    auto *cancel = new QPushButton(tr("C&ancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Otherwise Cancel would take over as default button on getting the focus, and Enter would no
    // longer import.
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(importButton);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(strip);
    layout->addWidget(fileList);
    layout->addWidget(how);
    layout->addLayout(buttons);
    // Keeps the window at the size its layout asks for, so the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // File names are appended to this path without a separator, so it has to end in one.
    overlayPath = getOverlayPath(core_.hostLocator);
    listOverlayFiles(overlayPath);

    // Selection, not the current row: focusing the list makes a row current
    // without the operator choosing it.
    connect(fileList, &QListWidget::itemSelectionChanged, this,
            &OverlayImportDialog::selectionChanged);
    connect(fileList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { importFile(item->text()); });
    connect(importButton, &QPushButton::clicked, this, &OverlayImportDialog::importSelected);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);

    adjustSize();
    centreOnScreen(this);
}

// Adds to the list without clearing it and leaves overlayPath alone: a second call would append
// its names to those already there. Sorting ignores case, so alpha, Beta, gamma come in that
// order.
void OverlayImportDialog::listOverlayFiles(const QString &folder)
{
    // Ordinary files only: no folders, no hidden files. A missing folder
    // lists nothing.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot,
                                                     QDir::Name | QDir::IgnoreCase);
    fileList->addItems(names);
}

void OverlayImportDialog::importSelected()
{
    const QList<QListWidgetItem *> selected = fileList->selectedItems();
    if (!selected.isEmpty())
        importFile(selected.first()->text());
}

// Enables Import only while a file is selected. The preview changes only when readFirstLine
// succeeds, and clearing the selection leaves it as it was.
void OverlayImportDialog::selectionChanged()
{
    const QList<QListWidgetItem *> selected = fileList->selectedItems();
    importButton->setEnabled(!selected.isEmpty());
    if (selected.isEmpty())
        return;
    const QListWidgetItem *item = selected.first();
    QString first;
    if (readFirstLine(overlayPath + item->text(), first))
        firstLineLabel->setText(first);
}

// The result's message is shown whatever came of the import, and the later steps follow in each
// case. Receivers of objectsImported run before the objects are saved, so they must rely on the
// store and not on the saved file.
void OverlayImportDialog::importFile(const QString &name)
{
    const ImportResult r = importOverlayFile(core_.store, overlayPath + name);
    prompter_.tell(r.message);
    Q_EMIT objectsImported();
    core_.saveObjects(prompter_);
    close();
}

void setUpOverlayMenus(MainWindow &form)
{
    QMenu *objects = form.objectsMenu();

    QMenu *exportMenu = objects->addMenu(OverlayImportDialog::tr("&Export"));
    // A submenu is both a QMenu and the QAction that opens it; the two carry the same name so that
    // either can be looked up by it.
    exportMenu->menuAction()->setObjectName(QStringLiteral("menuObjectsExport"));
    exportMenu->setObjectName(QStringLiteral("menuObjectsExport"));
    QAction *exportOverlay = exportMenu->addAction(OverlayImportDialog::tr("&UI-View Overlay"));
    exportOverlay->setObjectName(QStringLiteral("menuObjectsExportOverlay"));
    QObject::connect(exportOverlay, &QAction::triggered, &form, [&form] {
        exportOverlayFile(form.core().store, form.core().hostLocator, form.prompter());
    });

    QMenu *importMenu = objects->addMenu(OverlayImportDialog::tr("&Import"));
    importMenu->menuAction()->setObjectName(QStringLiteral("menuObjectsImport"));
    importMenu->setObjectName(QStringLiteral("menuObjectsImport"));
    QAction *importOverlay = importMenu->addAction(OverlayImportDialog::tr("&UI-View Overlay"));
    importOverlay->setObjectName(QStringLiteral("menuObjectsImportOverlay"));

    // The menu connection's lambda holds the shared pointer, which keeps this holder alive after
    // the function returns.
    auto openWindow = std::make_shared<OpenOnce<OverlayImportDialog>>(
        [&form] { return new OverlayImportDialog(form.core(), form.prompter(), &form); });
    QObject::connect(importOverlay, &QAction::triggered, &form,
                     [openWindow] { openWindow->open(); });
}

} // namespace guidepost
