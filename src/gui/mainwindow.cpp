/*
 * Lays out the main window as a menu bar, a tool strip, a map area, a right strip and a status
 * strip, and gives other code ways to add menus, buttons and the map. Object counts follow the
 * store's change signal, while station counts and port states are pushed in from outside. Focus
 * changes and activation events share a flag that tells a return from one of the program's own
 * windows from a return from another program. Closing announces itself first and then closes the
 * core, once.
 */
#include "gui/mainwindow.h"

#include "base/version.h"
#include "core/guidepostcore.h"
#include "gui/windowplacement.h"
#include "objects/objectstore.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace guidepost {

MainWindow::MainWindow(GuidepostCore &core, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent)
    , core_(core)
    , prompter_(prompter)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("UI-Guidepost"));

    fileMenu_ = menuBar()->addMenu(tr("&File"));
    fileMenu_->setObjectName(QStringLiteral("menuFile"));
    exitAction_ = fileMenu_->addAction(tr("E&xit"));
    exitAction_->setObjectName(QStringLiteral("menuExit"));
    connect(exitAction_, &QAction::triggered, this, [this] { core_.exitNow(); });

    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    // This row must stay the first item of the outer layout, because setMapWidget finds it by that
    // index.
    outer->addLayout(middle, 1);

    toolStrip_ = new QWidget(central);
    toolStrip_->setObjectName(QStringLiteral("toolStrip"));
    toolStrip_->setFixedWidth(twips(615));
    auto *tools = new QVBoxLayout(toolStrip_);
    tools->setContentsMargins(2, 4, 2, 4);
    tools->setSpacing(4);
    // The stretch stays last and pushes the buttons to the top; addToolButton relies on it.
    tools->addStretch(1);
    middle->addWidget(toolStrip_);

    map_ = new QWidget(central);
    map_->setObjectName(QStringLiteral("mapArea"));
    middle->addWidget(map_, 1);

    rightStrip_ = new QWidget(central);
    rightStrip_->setObjectName(QStringLiteral("rightStrip"));
    rightStrip_->setFixedWidth(twips(210));
    middle->addWidget(rightStrip_);

    statusStrip_ = new QWidget(central);
    statusStrip_->setObjectName(QStringLiteral("statusStrip"));
    statusStrip_->setFixedHeight(twips(375));
    auto *bottom = new QHBoxLayout(statusStrip_);
    bottom->setContentsMargins(6, 0, 6, 0);
    bottom->setSpacing(12);
    // The counts are short and always whole; the version and the ports'
    // states may be cut rather than widen the window past a small screen.
    auto addPart = [this, bottom](const char *name) {
        auto *label = new QLabel(statusStrip_);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        bottom->addWidget(label);
        return label;
    };
    status_ = addPart("status");
    objectsLabel_ = addPart("objectsCount");
    onAirLabel_ = addPart("onAirCount");
    messagesLabel_ = addPart("messagesWaiting");
    bottom->addStretch(1);
    portStatus_ = addPart("portStatus");
    // With the width hint ignored, a long text in these two labels cannot force the window wider.
    for (QLabel *l : {status_, portStatus_})
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The status gets one share of the spare width, the empty stretch one and the ports two: of
    // 400 pixels, 100, 100 and 200.
    bottom->setStretch(bottom->indexOf(status_), 1);
    bottom->setStretch(bottom->indexOf(portStatus_), 2);
    // Cut at its end where the strip is short: the first port stays readable.
    portStatus_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Both stay hidden until setStationCounts brings the first figures, so no made-up zero is
    // shown.
    onAirLabel_->hide();
    messagesLabel_->hide();
    outer->addWidget(statusStrip_);

    // A hidden label that carries the folder as its text, to be found by its object name.
    applicationDirLabel_ = new QLabel(core_.applicationDir, central);
    applicationDirLabel_->setObjectName(QStringLiteral("applicationDir"));
    applicationDirLabel_->hide();

    setCentralWidget(central);

    // The tool strip and its layout must exist before a button is added.
    auto *refresh = addToolButton(QStringLiteral("refreshMapButton"),
                                  style()->standardIcon(QStyle::SP_BrowserReload),
                                  tr("Force MAP Refresh from the station"));
    connect(refresh, &QToolButton::clicked, this, &MainWindow::mapRefreshRequested);

    status_->setText(versionText());
    // The signal reports later changes, so the count at the start is fetched by hand.
    showObjectCount();
    connect(&core_.store, &ObjectStore::changed, this, &MainWindow::showObjectCount);

    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &MainWindow::onFocusWindowChanged);
}

void MainWindow::showObjectCount()
{
    const int n = core_.store.count();
    objectsLabel_->setText(tr("Objects: %1").arg(n));
}

void MainWindow::setStationCounts(int objectsOnAir, int messagesWaiting)
{
    onAirLabel_->setText(tr("On the air: %1").arg(objectsOnAir));
    messagesLabel_->setText(tr("Messages waiting: %1").arg(messagesWaiting));
    onAirLabel_->show();
    messagesLabel_->show();
}

MainWindow::~MainWindow() = default;

void MainWindow::setMapWidget(QWidget *widget)
{
    // Goes from the central widget's layout to its first item, the middle row. The casts are
    // unchecked and hold as long as the constructor builds it that way.
    auto *layout = static_cast<QHBoxLayout *>(map_->parentWidget()->layout()->itemAt(0)->layout());
    // The layout hands the old widget's item back to us.
    delete layout->replaceWidget(map_, widget);
    // The old widget may still have events under way, so its deletion waits for the event loop.
    // The new widget must therefore be a different one from the one shown. Keeping it in map_ lets
    // the map be replaced again.
    map_->deleteLater();
    map_ = widget;
}

QMenu *MainWindow::objectsMenu()
{
    // The menu is made on first request and the same one is returned after that.
    if (!objectsMenu_) {
        objectsMenu_ = new QMenu(tr("&Objects"), this);
        objectsMenu_->setObjectName(QStringLiteral("menuObjects"));
        QAction *after = fileMenu_->menuAction();
        const QList<QAction *> actions = menuBar()->actions();
        const int i = actions.indexOf(after);
        // It goes directly after File however late it is asked for: File, About becomes File,
        // Objects, About. With nothing after File it is appended.
        if (i >= 0 && i + 1 < actions.size())
            menuBar()->insertMenu(actions.at(i + 1), objectsMenu_);
        else
            menuBar()->addMenu(objectsMenu_);
    }
    return objectsMenu_;
}

void MainWindow::addTopMenu(QMenu *menu)
{
    // Menus are appended, so the order of the calls is their order in the bar.
    menuBar()->addMenu(menu);
}

QToolButton *MainWindow::addToolButton(const QString &objectName, const QIcon &icon,
                                       const QString &toolTip)
{
    auto *button = new QToolButton(toolStrip_);
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolTip(toolTip);
    // A picture alone says nothing to a screen reader.
    button->setAccessibleName(toolTip);
    button->setAutoRaise(true);
    auto *layout = static_cast<QVBoxLayout *>(toolStrip_->layout());
    // The last place belongs to the stretch. With one button there the count is 2, and the new
    // button goes in at 1, between the two.
    layout->insertWidget(layout->count() - 1, button, 0, Qt::AlignHCenter);
    return button;
}

bool MainWindow::isOwnWindow(QWidget *w) const
{
    // The program's other windows; prompts and message boxes do not count.
    static const QStringList names = {QStringLiteral("ObjectsEditorWindow"),
                                      QStringLiteral("OverlayImportDialog"),
                                      QStringLiteral("SetupDialog"), QStringLiteral("AboutBox")};
    return w && w != this && w->isWindow() && names.contains(w->objectName());
}

void MainWindow::setPortState(int port, const PortState &state, const QString &description)
{
    // The first report for a port creates its entry. An empty description keeps the earlier one,
    // so callers can report a new state alone.
    auto &entry = portStates_[port];
    entry.first = state;
    if (!description.isEmpty())
        entry.second = description;
    QStringList parts, full;
    for (auto it = portStates_.cbegin(); it != portStates_.cend(); ++it) {
        parts << tr("Port %1: %2").arg(it.key()).arg(shortPortState(it.value().first));
        // Description and state are filled in by one call, so a "%3" inside a description is not
        // taken for the state's place.
        full << tr("Port %1 %2: %3").arg(it.key()).arg(it.value().second, it.value().first.text());
    }
    portStatus_->setText(parts.join(QStringLiteral("   ")));
    portStatus_->setToolTip(full.join(u'\n'));
}

void MainWindow::clearPortStates()
{
    // The descriptions go too, so the next report for a port has to bring its description again.
    portStates_.clear();
    portStatus_->clear();
    portStatus_->setToolTip(QString());
}

QString MainWindow::shortPortState(const PortState &state)
{
    // The strip has room for the words before the details: "connected" of
    // "connected to HOST:PORT", "reconnecting in 4 s" of "HOST:PORT:
    // Connection refused; reconnecting in 4 s".
    using Phase = PortState::Phase;
    const QString text = state.text();
    // Texts of up to 20 characters fit as they are, whatever the phase.
    if (text.size() <= 20)
        return text;
    switch (state.phase) {
    case Phase::Opening:
    case Phase::Connecting:
    case Phase::LoggingIn:
    case Phase::ReceiveOnly:
        return portPhaseName(state.phase);
    case Phase::Reconnecting: {
        // Takes what follows the last "; ". "reconnecting in 4 s" has 19 characters and is shown,
        // while a tail of more than 24 gives way to the phase name. Without a "; " the tail is the
        // whole text, under the same limit.
        const QString tail = text.section(QStringLiteral("; "), -1);
        return tail.size() <= 24 ? tail : portPhaseName(state.phase);
    }
    case Phase::Up:
        // In "connected to HOST:PORT" the " to " is found at 9, which leaves "connected". Without
        // it the first word is used.
        if (const qsizetype to = text.indexOf(QLatin1String(" to ")); to > 0)
            return text.left(to);
        return text.section(u' ', 0, 0);
    case Phase::Ended:
        // The words before the first colon are used if there are 1 to 20 characters of them;
        // otherwise the phase name stands in.
        if (const qsizetype colon = text.indexOf(u':'); colon > 0 && colon <= 20)
            return text.left(colon);
        return portPhaseName(state.phase);
    }
    return text;
}

void MainWindow::onFocusWindowChanged()
{
    // Remember whether the focus went to another window of ours (Setup,
    // Objects, ...) rather than to some other program.
    QWindow *w = QGuiApplication::focusWindow();
    // No window of this program has the focus. The flag stays as it is, so a visit to another
    // program does not wipe out an earlier one to Setup.
    if (!w)
        return;
    if (w == windowHandle())
        return;
    // The focus is reported as a QWindow, but the object names belong to widgets, so the top-level
    // widget with that handle is looked up.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == w && isOwnWindow(top)) {
            ownWindowWasActive_ = true;
            return;
        }
    }
}

bool MainWindow::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) {
        // Passes the first activation and each one after an own window had the focus; coming back
        // from another program or a message box alone does not count. The flag is cleared here, so
        // one visit counts once.
        if (!shownOnce_ || ownWindowWasActive_) {
            shownOnce_ = true;
            ownWindowWasActive_ = false;
            // Queued, so that what it starts, a prompt for example, runs after the activation
            // event has been dealt with.
            QMetaObject::invokeMethod(this, &MainWindow::activated, Qt::QueuedConnection);
        }
    }
    return QMainWindow::event(e);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The flag is set before anything else, so a second close event, even one raised while
    // closing() is handled, does not repeat the work. Listeners to closing() are told before the
    // core's closeWindow runs.
    if (!closingDone_) {
        closingDone_ = true;
        Q_EMIT closing();
        core_.closeWindow();
    }
    event->accept();
}

} // namespace guidepost
