#include "gui/objectseditorwindow.h"

#include "base/prompter.h"
#include "core/guidepostcore.h"
#include "gui/mainwindow.h"
#include "gui/windowplacement.h"

#include <QAction>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace guidepost {

namespace {

// The tool strip's picture button: a pencil over a list.
QIcon editObjectsIcon()
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    for (int y : {6, 11, 16})
        p.drawLine(3, y, 13, y);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 160, 30));
    const QPointF pencil[] = {{20, 4}, {23, 7}, {12, 18}, {9, 15}};
    p.drawPolygon(pencil, 4);
    p.setBrush(QColor(60, 60, 60));
    const QPointF tip[] = {{9, 15}, {12, 18}, {7, 20}};
    p.drawPolygon(tip, 3);
    return QIcon(pm);
}

} // namespace

ObjectsEditorWindow::ObjectsEditorWindow(GuidepostCore &core, Prompter &prompter, QWidget *parent)
    : QDialog(parent, fixedDialogFlags)
    , core_(core)
    , prompter_(prompter)
{
    setObjectName(QStringLiteral("ObjectsEditorWindow"));
    setWindowTitle(QStringLiteral("Objects"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(9);
    List1->setFont(fixed);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setUniformItemSizes(true);
    const QFontMetrics fm(fixed);
    List1->setFixedSize(fm.horizontalAdvance(QLatin1Char('M')) * 68 + 24, fm.height() * 20 + 8);

    auto makeButton = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    Command1 = makeButton("Command1", QStringLiteral("Delete"));
    Command3 = makeButton("Command3", QStringLiteral("Undo"));
    Command2 = makeButton("Command2", QStringLiteral("Close"));
    Command4 = makeButton("Command4", QStringLiteral("Edit Text"));
    Command5 = makeButton("Command5", QStringLiteral("Edit Name"));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Command1, Command3, Command2, Command4, Command5})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (QPushButton *b : {Command1, Command3, Command4, Command5})
        b->setEnabled(false);

    connect(Command1, &QPushButton::clicked, this, &ObjectsEditorWindow::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &ObjectsEditorWindow::Command3_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::close);
    connect(Command4, &QPushButton::clicked, this, &ObjectsEditorWindow::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &ObjectsEditorWindow::Command5_Click);

    // Opening: the list is hidden while it is filled, and no line is selected.
    List1->setVisible(false);
    editor_.open(core_.store);
    core_.setObjectsEditorOpen(true);
    List1->addItems(editor_.lines());
    List1->setCurrentRow(-1);
    List1->setVisible(true);
    connect(List1, &QListWidget::itemSelectionChanged, this, &ObjectsEditorWindow::List1_Click);

    adjustSize();
    centreOnScreen(this);
}

ObjectsEditorWindow::~ObjectsEditorWindow() = default;

void ObjectsEditorWindow::List1_Click()
{
    const int row = List1->currentRow();
    const bool selected = row >= 0 && !List1->selectedItems().isEmpty();
    const bool marked = selected && editor_.isMarked(row);
    Command3->setEnabled(marked);
    Command1->setEnabled(selected && !marked);
    Command4->setEnabled(selected && !marked);
    Command5->setEnabled(selected && !marked);
}

void ObjectsEditorWindow::selectLine(int row)
{
    QSignalBlocker block(List1);
    List1->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    block.unblock();
    List1_Click();
}

void ObjectsEditorWindow::replaceLine(int row)
{
    if (QListWidgetItem *item = List1->item(row))
        item->setText(editor_.line(row));
    selectLine(row);
}

void ObjectsEditorWindow::Command1_Click()
{
    const int row = List1->currentRow();
    if (row < 0 || editor_.isMarked(row))
        return;
    editor_.deleteLine(row);
    replaceLine(row);
}

void ObjectsEditorWindow::Command3_Click()
{
    const int row = List1->currentRow();
    if (row < 0 || !editor_.isMarked(row))
        return;
    editor_.undoLine(row);
    replaceLine(row);
}

void ObjectsEditorWindow::Command4_Click()
{
    const int row = List1->currentRow();
    if (row < 0)
        return;
    if (editor_.editText(row, prompter_))
        replaceLine(row);
}

void ObjectsEditorWindow::Command5_Click()
{
    const int row = List1->currentRow();
    if (row < 0)
        return;
    if (editor_.editName(row, prompter_, core_.store))
        replaceLine(row);
}

void ObjectsEditorWindow::done(int result)
{
    closing();
    QDialog::done(result);
}

void ObjectsEditorWindow::closeEvent(QCloseEvent *event)
{
    closing();
    QDialog::closeEvent(event);
}

void ObjectsEditorWindow::closing()
{
    if (closed_)
        return;
    closed_ = true;
    List1->setVisible(false);
    editor_.writeBack(core_.store);
    core_.setObjectsEditorOpen(false);
    core_.saveObjects(prompter_);
    Q_EMIT objectsWrittenBack();
}

void setUpObjectsEditor(MainWindow &form, std::function<void()> refreshMap)
{
    auto editorWindow = std::make_shared<QPointer<ObjectsEditorWindow>>();
    auto open = [&form, editorWindow, refreshMap = std::move(refreshMap)] {
        ObjectsEditorWindow *w = *editorWindow;
        if (!w) {
            w = new ObjectsEditorWindow(form.core(), form.prompter(), &form);
            *editorWindow = w;
            // The map is taken afresh; the store's own signal has redrawn
            // the objects already where there is no map to take.
            if (refreshMap)
                QObject::connect(w, &ObjectsEditorWindow::objectsWrittenBack, &form, refreshMap);
        }
        w->show();
        w->raise();
        w->activateWindow();
    };

    QMenu *objects = form.objectsMenu();
    QAction *maintain = new QAction(QStringLiteral("&Maintain"), objects);
    maintain->setObjectName(QStringLiteral("menuObjectMaintain"));
    objects->addAction(maintain);
    QAction *separator = objects->addSeparator();
    separator->setObjectName(QStringLiteral("menuSeperator1"));
    QObject::connect(maintain, &QAction::triggered, &form, open);

    QToolButton *button = form.addToolButton(QStringLiteral("Command1"), editObjectsIcon(),
                                             QStringLiteral("Edit Objects"));
    QObject::connect(button, &QToolButton::clicked, &form, open);

    // Closing the main window runs the editor's closing steps first, so
    // its changes are saved before the withdrawals go out.
    QObject::connect(&form, &MainWindow::closing, &form, [editorWindow] {
        if (ObjectsEditorWindow *w = *editorWindow)
            w->close();
    });
}

} // namespace guidepost
