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
    QWidget *toolStrip() const { return Picture4; }
    QLabel *statusLabel() const { return status; }
    QMenu *objectsMenu(); // created on first use, after File
    void addTopMenu(QMenu *menu);
    QToolButton *addToolButton(const QString &objectName, const QIcon &icon,
                               const QString &toolTip);

    // Windows of the program that, when closed or left, make an activation
    // of the main window refresh the map.
    bool isOwnWindow(QWidget *w) const;

    // The status strip's port part: a short state per port, the full text
    // (with the port's description) as tool tip.
    void setPortState(int port, const PortState &state, const QString &description = QString());
    void clearPortStates();
    static QString shortPortState(const PortState &state);

Q_SIGNALS:
    // The window became active on its first showing or after another window
    // of the program: the map is taken again.
    void activated();
    // Command2, "Force MAP Refresh from UI-View32".
    void mapRefreshRequested();
    // The window is about to close: open windows run their closing steps
    // before the withdrawals go out.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void onFocusWindowChanged();

    GuidepostCore &core_;
    Prompter &prompter_;
    QWidget *Picture4 = nullptr; // tool strip
    QWidget *Picture3 = nullptr; // right strip
    QWidget *Picture2 = nullptr; // bottom strip
    QLabel *status = nullptr;
    QLabel *portStatus = nullptr;
    QLabel *applicationDirLabel = nullptr;
    QWidget *map_ = nullptr;
    QMenu *menuFile = nullptr;
    QMenu *menuObjects = nullptr;
    QAction *menuExit = nullptr;
    QMap<int, QPair<PortState, QString>> portStates_; // state, description
    bool shownOnce_ = false;
    bool ownWindowWasActive_ = false;
    bool closingDone_ = false;
};

} // namespace guidepost
