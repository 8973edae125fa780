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
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace guidepost {

OverlayImportDialog::OverlayImportDialog(GuidepostCore &core, Prompter &prompter, QWidget *parent)
    : QDialog(parent, fixedDialogFlags)
    , core_(core)
    , prompter_(prompter)
{
    setObjectName(QStringLiteral("OverlayImportDialog"));
    setWindowTitle(QStringLiteral("Open Overlay"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("Picture1"));
    strip->setFrameShape(QFrame::StyledPanel);
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(4, 2, 4, 2);
    Label1 = new QLabel(strip);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    stripLayout->addWidget(Label1);

    // Two columns of names, sorted, scrolled sideways as the original list.
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFlow(QListView::TopToBottom);
    List1->setWrapping(true);
    List1->setResizeMode(QListView::Adjust);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    List1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int listWidth = twips(6000);
    List1->setFixedSize(listWidth, twips(3600));
    List1->setGridSize(QSize(listWidth / 2 - 4, List1->fontMetrics().height() + 2));
    List1->setUniformItemSizes(true);
    List1->setTextElideMode(Qt::ElideRight);
    strip->setFixedWidth(listWidth);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(strip);
    layout->addWidget(List1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    overlayPath = getOverlayPath(core_.hostLocator);
    listOverlayFiles(overlayPath);

    // Selection, not the current row: focusing the list makes a row current
    // without the operator choosing it.
    connect(List1, &QListWidget::itemSelectionChanged, this, &OverlayImportDialog::List1_Click);
    connect(List1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { importFile(item->text()); });

    adjustSize();
    centreOnScreen(this);
}

void OverlayImportDialog::listOverlayFiles(const QString &folder)
{
    // Ordinary files only: no folders, no hidden files. A missing folder
    // lists nothing.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot,
                                                     QDir::Name | QDir::IgnoreCase);
    List1->addItems(names);
}

void OverlayImportDialog::List1_Click()
{
    const QList<QListWidgetItem *> selected = List1->selectedItems();
    if (selected.isEmpty())
        return;
    const QListWidgetItem *item = selected.first();
    QString first;
    if (readFirstLine(overlayPath + item->text(), first))
        Label1->setText(first);
}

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

    QMenu *exportMenu = objects->addMenu(QStringLiteral("&Export"));
    exportMenu->menuAction()->setObjectName(QStringLiteral("menuObjectsExport"));
    exportMenu->setObjectName(QStringLiteral("menuObjectsExport"));
    QAction *exportOverlay = exportMenu->addAction(QStringLiteral("&UI-View Overlay"));
    exportOverlay->setObjectName(QStringLiteral("menuObjectsExportOverlay"));
    QObject::connect(exportOverlay, &QAction::triggered, &form, [&form] {
        exportOverlayFile(form.core().store, form.core().hostLocator, form.prompter());
    });

    QMenu *importMenu = objects->addMenu(QStringLiteral("&Import"));
    importMenu->menuAction()->setObjectName(QStringLiteral("menuObjectsImport"));
    importMenu->setObjectName(QStringLiteral("menuObjectsImport"));
    QAction *importOverlay = importMenu->addAction(QStringLiteral("&UI-View Overlay"));
    importOverlay->setObjectName(QStringLiteral("menuObjectsImportOverlay"));

    auto openWindow = std::make_shared<QPointer<OverlayImportDialog>>();
    QObject::connect(importOverlay, &QAction::triggered, &form, [&form, openWindow] {
        OverlayImportDialog *w = *openWindow;
        if (!w) {
            w = new OverlayImportDialog(form.core(), form.prompter(), &form);
            *openWindow = w;
        }
        w->show();
        w->raise();
        w->activateWindow();
    });
}

} // namespace guidepost
