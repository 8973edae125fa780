#pragma once
// The main window: menus, the tool strip, the map area in the middle and the
// status strip. It holds the core object and adds only what is visual.

#include "station/ports/port.h"

#include <QMainWindow>
#include <QMap>

class QLabel;
class QToolButton;
class QMenu;
class QAction;

namespace guidepost {

class GuidepostCore;
class Prompter;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(GuidepostCore &core, Prompter &prompter, QWidget *parent = nullptr);
    ~MainWindow() override;

    GuidepostCore &core() { return core_; }
    Prompter &prompter() { return prompter_; }

    // The middle of the window, where the map view goes.
    void setMapWidget(QWidget *widget);
    QWidget *mapWidget() const { return map_; }

    // Tool strip along the left edge, status strip along the bottom.
    QWidget *toolStrip() const { return toolStrip_; }
    QLabel *statusLabel() const { return status_; }
    QMenu *objectsMenu(); // created on first use, after File
    void addTopMenu(QMenu *menu);
    QToolButton *addToolButton(const QString &objectName, const QIcon &icon,
                               const QString &toolTip);

    // Windows of the program that, when closed or left, make an activation
    // of the main window refresh the map.
    bool isOwnWindow(QWidget *w) const;

    // The status strip's station part: the objects on the air and the
    // messages waiting for their acknowledgement.
    void setStationCounts(int objectsOnAir, int messagesWaiting);

    // The status strip's port part: a short state per port, the full text
    // (with the port's description) as tool tip.
    void setPortState(int port, const PortState &state, const QString &description = QString());
    void clearPortStates();
    static QString shortPortState(const PortState &state);

Q_SIGNALS:
    // The window became active on its first showing or after another window
    // of the program: the map is taken again.
    void activated();
    // The tool strip's refresh button.
    void mapRefreshRequested();
    // The window is about to close: open windows run their closing steps
    // before the withdrawals go out.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void onFocusWindowChanged();
    void showObjectCount();

    GuidepostCore &core_;
    Prompter &prompter_;
    QWidget *toolStrip_ = nullptr;
    QWidget *rightStrip_ = nullptr;
    QWidget *statusStrip_ = nullptr;
    QLabel *status_ = nullptr;
    QLabel *objectsLabel_ = nullptr;
    QLabel *onAirLabel_ = nullptr;
    QLabel *messagesLabel_ = nullptr;
    QLabel *portStatus_ = nullptr;
    QLabel *applicationDirLabel_ = nullptr;
    QWidget *map_ = nullptr;
    QMenu *fileMenu_ = nullptr;
    QMenu *objectsMenu_ = nullptr;
    QAction *exitAction_ = nullptr;
    QMap<int, QPair<PortState, QString>> portStates_; // state, description
    bool shownOnce_ = false;
    bool ownWindowWasActive_ = false;
    bool closingDone_ = false;
};

} // namespace guidepost
