/*
 * Shows the station's info objects as lines of text and lets the operator delete, restore, reword
 * or rename them one at a time. The window keeps no object data itself: an action goes to editor_
 * by row number, and the changed line is then read back from editor_ and selected afresh, which
 * also sets the buttons. Rows of the list and lines of editor_ must therefore stay in step.
 * Opening fills editor_ from the store, while done() and closeEvent() both lead to closing(),
 * which writes back and saves once. A menu entry and a tool button share one holder for the
 * window.
 */
#include "gui/objectseditorwindow.h"

#include "base/prompter.h"
#include "core/guidepostcore.h"
#include "gui/mainwindow.h"
#include "gui/windowplacement.h"

#include <QAction>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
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
    // The tip starts on the pencil's lower edge, (9, 15) to (12, 18), so the two shapes meet; move
    // one and the other has to follow.
    const QPointF tip[] = {{9, 15}, {12, 18}, {7, 20}};
    p.drawPolygon(tip, 3);
    return QIcon(pm);
}

} // namespace

// The core and the prompter are held by reference and must outlive the window. The selection
// signal is connected last, so selectionChanged does not run while the list is being filled.
ObjectsEditorWindow::ObjectsEditorWindow(GuidepostCore &core, Prompter &prompter, QWidget *parent)
    : QDialog(parent, fixedDialogFlags)
    , core_(core)
    , prompter_(prompter)
{
    setObjectName(QStringLiteral("ObjectsEditorWindow"));
    setWindowTitle(tr("Objects"));
    // Closing also destroys the window, so a plain pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    objectList = new QListWidget(this);
    objectList->setObjectName(QStringLiteral("objectList"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(9);
    objectList->setFont(fixed);
    objectList->setSelectionMode(QAbstractItemView::SingleSelection);
    objectList->setUniformItemSizes(true);
    const QFontMetrics fm(fixed);
    // Room for 68 characters by 20 lines where the screen has it; the list
    // scrolls on a smaller one.
    const QSize full(fm.horizontalAdvance(QLatin1Char('M')) * 68 + 24, fm.height() * 20 + 8);
    objectList->setMinimumSize(full.width() / 3, fm.height() * 5);
    objectList->setAccessibleName(tr("Info objects"));
    objectList->installEventFilter(this);

    // Auto-default is off so that Enter presses none of these buttons by way of the dialog; in the
    // list, eventFilter uses Enter to edit the text.
    auto makeButton = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    deleteButton = makeButton("deleteButton", tr("&Delete"));
    undoButton = makeButton("undoButton", tr("&Undo"));
    closeButton = makeButton("closeButton", tr("&Close"));
    editTextButton = makeButton("editTextButton", tr("Edit &Text"));
    editNameButton = makeButton("editNameButton", tr("Edit &Name"));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {deleteButton, undoButton, closeButton, editTextButton, editNameButton})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(objectList);
    layout->addLayout(buttons);

    // These four act on a line, and none is selected yet; selectionChanged enables them as the
    // selection allows. Close stays enabled throughout.
    for (QPushButton *b : {deleteButton, undoButton, editTextButton, editNameButton})
        b->setEnabled(false);

    connect(deleteButton, &QPushButton::clicked, this, &ObjectsEditorWindow::deleteClicked);
    connect(undoButton, &QPushButton::clicked, this, &ObjectsEditorWindow::undoClicked);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(editTextButton, &QPushButton::clicked, this, &ObjectsEditorWindow::editTextClicked);
    connect(editNameButton, &QPushButton::clicked, this, &ObjectsEditorWindow::editNameClicked);

    // Opening: the list is hidden while it is filled, and no line is selected.
    objectList->setVisible(false);
    editor_.open(core_.store);
    // Paired with the call in closing() that sets this back to false.
    core_.setObjectsEditorOpen(true);
    objectList->addItems(editor_.lines());
    objectList->setCurrentRow(-1);
    objectList->setVisible(true);
    connect(objectList, &QListWidget::itemSelectionChanged, this,
            &ObjectsEditorWindow::selectionChanged);

    // The window is sized from the list outwards: margins, the gap above the buttons and the
    // button row are added to the list's full size, and the result is never less than the layout's
    // minimum.
    const QMargins m = layout->contentsMargins();
    resize(QSize(full.width() + m.left() + m.right(), full.height() + m.top() + m.bottom()
                                                          + layout->spacing()
                                                          + buttons->sizeHint().height())
               .expandedTo(minimumSizeHint()));
    centreOnScreen(this);
}

ObjectsEditorWindow::~ObjectsEditorWindow() = default;

// Sees the list's key presses before the list does. Returning true ends the key's handling here;
// the other keys go on to the list, which moves the selection itself.
bool ObjectsEditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == objectList && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries the keypad modifier, so that one is ignored. With Shift,
        // Ctrl or Alt held the key is left to the list.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return QDialog::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Delete:
            deleteClicked();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            editTextClicked();
            return true;
        case Qt::Key_Down:
            // Nothing is selected when the window opens: the first Down
            // takes the first line, not the second.
            if (objectList->selectedItems().isEmpty() && objectList->count() > 0) {
                selectLine(0);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A marked line offers only Undo, an unmarked one everything but Undo, and no selection disables
// all four. A row can be current without being selected, so both are checked.
void ObjectsEditorWindow::selectionChanged()
{
    const int row = objectList->currentRow();
    const bool selected = row >= 0 && !objectList->selectedItems().isEmpty();
    const bool marked = selected && editor_.isMarked(row);
    undoButton->setEnabled(marked);
    deleteButton->setEnabled(selected && !marked);
    editTextButton->setEnabled(selected && !marked);
    editNameButton->setEnabled(selected && !marked);
}

void ObjectsEditorWindow::selectLine(int row)
{
    // Selecting the row that is already selected emits no signal, though its mark may just have
    // changed. The list's signals are therefore held back and selectionChanged is called by hand,
    // so it runs exactly once in either case.
    QSignalBlocker block(objectList);
    objectList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    block.unblock();
    selectionChanged();
}

// Called after editor_ has changed the row: takes over the new text and brings the buttons into
// line with the new mark.
void ObjectsEditorWindow::replaceLine(int row)
{
    if (QListWidgetItem *item = objectList->item(row))
        item->setText(editor_.line(row));
    selectLine(row);
    // The button pressed may be disabled now: the focus would go on to the
    // next one (Close), and the next Space would close the window.
    objectList->setFocus();
}

void ObjectsEditorWindow::deleteClicked()
{
    const int row = objectList->currentRow();
    // The Delete key comes here without passing the button, so its disabled state does not protect
    // a line that is already marked.
    if (row < 0 || editor_.isMarked(row))
        return;
    editor_.deleteLine(row);
    replaceLine(row);
}

void ObjectsEditorWindow::undoClicked()
{
    const int row = objectList->currentRow();
    if (row < 0 || !editor_.isMarked(row))
        return;
    editor_.undoLine(row);
    replaceLine(row);
}

void ObjectsEditorWindow::editTextClicked()
{
    const int row = objectList->currentRow();
    if (row < 0)
        return;
    // When the editor returns false, the line, the selection and the focus stay as they are.
    if (editor_.editText(row, prompter_))
        replaceLine(row);
}

void ObjectsEditorWindow::editNameClicked()
{
    const int row = objectList->currentRow();
    if (row < 0)
        return;
    if (editor_.editName(row, prompter_, core_.store))
        replaceLine(row);
}

// Accepting or rejecting the dialog, as Escape does, ends here without a close event, so the
// closing steps have to run from here too.
void ObjectsEditorWindow::done(int result)
{
    closing();
    QDialog::done(result);
}

void ObjectsEditorWindow::closeEvent(QCloseEvent *event)
{
    // QDialog's own handler rejects a visible dialog and so reaches done(), which calls closing()
    // a second time; closed_ makes that call do nothing.
    closing();
    QDialog::closeEvent(event);
}

void ObjectsEditorWindow::closing()
{
    if (closed_)
        return;
    closed_ = true;
    objectList->setVisible(false);
    // The order counts: the store must hold the edited objects before they are saved, and the
    // signal comes last so that its receivers find both steps finished.
    editor_.writeBack(core_.store);
    core_.setObjectsEditorOpen(false);
    core_.saveObjects(prompter_);
    Q_EMIT objectsWrittenBack();
}

void setUpObjectsEditor(MainWindow &form, std::function<void()> refreshMap)
{
    // The lambdas below share ownership of this holder, which keeps it alive after this function
    // returns, for as long as one of their connections exists.
    auto editorWindow = std::make_shared<OpenOnce<ObjectsEditorWindow>>(
        [&form, refreshMap = std::move(refreshMap)] {
            auto *w = new ObjectsEditorWindow(form.core(), form.prompter(), &form);
            // The map is taken afresh; the store's own signal has redrawn
            // the objects already where there is no map to take.
            if (refreshMap)
                QObject::connect(w, &ObjectsEditorWindow::objectsWrittenBack, &form, refreshMap);
            return w;
        });
    auto open = [editorWindow] { editorWindow->open(); };

    QMenu *objects = form.objectsMenu();
    QAction *maintain = new QAction(ObjectsEditorWindow::tr("&Maintain"), objects);
    maintain->setObjectName(QStringLiteral("menuObjectMaintain"));
    objects->addAction(maintain);
    QAction *separator = objects->addSeparator();
    separator->setObjectName(QStringLiteral("menuSeperator1"));
    QObject::connect(maintain, &QAction::triggered, &form, open);

    QToolButton *button = form.addToolButton(QStringLiteral("editObjectsButton"), editObjectsIcon(),
                                             ObjectsEditorWindow::tr("Edit Objects"));
    QObject::connect(button, &QToolButton::clicked, &form, open);

    // Closing the main window runs the editor's closing steps first, so
    // its changes are saved before the withdrawals go out.
    QObject::connect(&form, &MainWindow::closing, &form, [editorWindow] {
        // With no editor open there is nothing to close or save.
        if (ObjectsEditorWindow *w = editorWindow->window())
            w->close();
    });
}

} // namespace guidepost
