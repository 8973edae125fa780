#pragma once
// Station > Setup: the station's own settings in uiview32.ini (callsign,
// position, ports, path, APRS-IS, the map with its calibration), and the
// small first-run dialog that asks a new operator for callsign and
// position. OK writes the file and applies it at once: the station opens
// afresh on its new ports.

#include "station/common/stationsettings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace guidepost {

class MainWindow;
class GuidepostCore;
class Prompter;
class Runtime;

class StationSetup : public QDialog
{
    Q_OBJECT
public:
    StationSetup(Runtime &runtime, GuidepostCore &core, Prompter &prompter,
                 QWidget *parent = nullptr);

    // The fields from the station's file, as the menu item does.
    void fillFromSettings();

    void okClicked();
    void takePointerClicked();
    void addPortClicked();
    void editPortClicked();
    void removePortClicked();
    void browseMapClicked();

private:
    // The port editor for the row, or for a new port when row is -1.
    void openPortEditor(int row);
    void loadCalibration();
    void showPreview();

    Runtime &runtime_;
    GuidepostCore &core_;
    Prompter &prompter_;
    StationSettings loaded_;
    QLineEdit *callsign_ = nullptr;
    QLineEdit *latitude_ = nullptr;
    QLineEdit *longitude_ = nullptr;
    QListWidget *ports_ = nullptr;
    QLineEdit *path_ = nullptr;
    QLineEdit *passcode_ = nullptr;
    QLineEdit *filter_ = nullptr;
    QLineEdit *mapFile_ = nullptr;
    QList<QLineEdit *> calibration_; // corner 1 lat, lon, corner 2 lat, lon, title
    QStringList loadedCalibration_;
    QLabel *preview_ = nullptr;
    QLabel *portNote_ = nullptr;
};

// The first-run dialog: the station's callsign and position, written into
// both settings files.
class FirstRunDialog : public QDialog
{
    Q_OBJECT
public:
    FirstRunDialog(Runtime &runtime, GuidepostCore &core, Prompter &prompter,
                   QWidget *parent = nullptr);
    void okClicked();

private:
    Runtime &runtime_;
    GuidepostCore &core_;
    Prompter &prompter_;
    QLineEdit *callsign_ = nullptr;
    QLineEdit *latitude_ = nullptr;
    QLineEdit *longitude_ = nullptr;
};

// Shows the first-run dialog when the station has no valid callsign yet.
void runFirstStart(Runtime &runtime, GuidepostCore &core, Prompter &prompter);

// The menu item Station > Setup.
void setUpStationSetup(MainWindow &form, Runtime &runtime, QMenu *stationMenu);

} // namespace guidepost
