#include "gui/mainwindow.h"

#include "base/version.h"
#include "core/guidepostcore.h"
#include "gui/windowplacement.h"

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

    menuFile = menuBar()->addMenu(QStringLiteral("&File"));
    menuFile->setObjectName(QStringLiteral("menuFile"));
    menuExit = menuFile->addAction(QStringLiteral("E&xit"));
    menuExit->setObjectName(QStringLiteral("menuExit"));
    connect(menuExit, &QAction::triggered, this, [this] { core_.exitNow(); });

    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    outer->addLayout(middle, 1);

    Picture4 = new QWidget(central);
    Picture4->setObjectName(QStringLiteral("Picture4"));
    Picture4->setFixedWidth(twips(615));
    auto *tools = new QVBoxLayout(Picture4);
    tools->setContentsMargins(2, 4, 2, 4);
    tools->setSpacing(4);
    tools->addStretch(1);
    middle->addWidget(Picture4);

    map_ = new QWidget(central);
    map_->setObjectName(QStringLiteral("mapArea"));
    middle->addWidget(map_, 1);

    Picture3 = new QWidget(central);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setFixedWidth(twips(210));
    middle->addWidget(Picture3);

    Picture2 = new QWidget(central);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setFixedHeight(twips(375));
    auto *bottom = new QHBoxLayout(Picture2);
    bottom->setContentsMargins(6, 0, 6, 0);
    bottom->setSpacing(12);
    status = new QLabel(Picture2);
    status->setObjectName(QStringLiteral("status"));
    bottom->addWidget(status);
    for (int i = 1; i <= 5; ++i) {
        auto *label = new QLabel(QStringLiteral("Label%1").arg(i), Picture2);
        label->setObjectName(QStringLiteral("Label%1").arg(i));
        bottom->addWidget(label);
    }
    bottom->addStretch(1);
    portStatus = new QLabel(Picture2);
    portStatus->setObjectName(QStringLiteral("portStatus"));
    bottom->addWidget(portStatus);
    outer->addWidget(Picture2);

    applicationDirLabel = new QLabel(core_.applicationDir, central);
    applicationDirLabel->setObjectName(QStringLiteral("applicationDir"));
    applicationDirLabel->hide();

    setCentralWidget(central);

    auto *refresh = addToolButton(QStringLiteral("Command2"),
                                  style()->standardIcon(QStyle::SP_BrowserReload),
                                  QStringLiteral("Force MAP Refresh from UI-View32"));
    connect(refresh, &QToolButton::clicked, this, &MainWindow::mapRefreshRequested);

    status->setText(versionText());

    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &MainWindow::onFocusWindowChanged);
}

MainWindow::~MainWindow() = default;

void MainWindow::setMapWidget(QWidget *widget)
{
    auto *layout = static_cast<QHBoxLayout *>(map_->parentWidget()->layout()->itemAt(0)->layout());
    // The layout hands the old widget's item back to us.
    delete layout->replaceWidget(map_, widget);
    map_->deleteLater();
    map_ = widget;
}

QMenu *MainWindow::objectsMenu()
{
    if (!menuObjects) {
        menuObjects = new QMenu(QStringLiteral("&Objects"), this);
        menuObjects->setObjectName(QStringLiteral("menuObjects"));
        QAction *after = menuFile->menuAction();
        const QList<QAction *> actions = menuBar()->actions();
        const int i = actions.indexOf(after);
        if (i >= 0 && i + 1 < actions.size())
            menuBar()->insertMenu(actions.at(i + 1), menuObjects);
        else
            menuBar()->addMenu(menuObjects);
    }
    return menuObjects;
}

void MainWindow::addTopMenu(QMenu *menu)
{
    menuBar()->addMenu(menu);
}

QToolButton *MainWindow::addToolButton(const QString &objectName, const QIcon &icon,
                                       const QString &toolTip)
{
    auto *button = new QToolButton(Picture4);
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    auto *layout = static_cast<QVBoxLayout *>(Picture4->layout());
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
    auto &entry = portStates_[port];
    entry.first = state;
    if (!description.isEmpty())
        entry.second = description;
    QStringList parts, full;
    for (auto it = portStates_.cbegin(); it != portStates_.cend(); ++it) {
        parts << QStringLiteral("Port %1: %2").arg(it.key()).arg(shortPortState(it.value().first));
        full << QStringLiteral("Port %1 %2: %3")
                    .arg(it.key())
                    .arg(it.value().second, it.value().first.text());
    }
    portStatus->setText(parts.join(QStringLiteral("   ")));
    portStatus->setToolTip(full.join(u'\n'));
}

void MainWindow::clearPortStates()
{
    portStates_.clear();
    portStatus->clear();
    portStatus->setToolTip(QString());
}

QString MainWindow::shortPortState(const PortState &state)
{
    // The strip has room for the words before the details: "connected" of
    // "connected to HOST:PORT", "reconnecting in 4 s" of "HOST:PORT:
    // Connection refused; reconnecting in 4 s".
    using Phase = PortState::Phase;
    const QString text = state.text();
    if (text.size() <= 20)
        return text;
    switch (state.phase) {
    case Phase::Opening:
    case Phase::Connecting:
    case Phase::LoggingIn:
    case Phase::ReceiveOnly:
        return portPhaseName(state.phase);
    case Phase::Reconnecting: {
        const QString tail = text.section(QStringLiteral("; "), -1);
        return tail.size() <= 24 ? tail : portPhaseName(state.phase);
    }
    case Phase::Up:
        if (const qsizetype to = text.indexOf(QLatin1String(" to ")); to > 0)
            return text.left(to);
        return text.section(u' ', 0, 0);
    case Phase::Ended:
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
    if (!w)
        return;
    if (w == windowHandle())
        return;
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
        if (!shownOnce_ || ownWindowWasActive_) {
            shownOnce_ = true;
            ownWindowWasActive_ = false;
            QMetaObject::invokeMethod(this, &MainWindow::activated, Qt::QueuedConnection);
        }
    }
    return QMainWindow::event(e);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!closingDone_) {
        closingDone_ = true;
        Q_EMIT closing();
        core_.closeWindow();
    }
    event->accept();
}

} // namespace guidepost
