#pragma once
// The Setup dialog: the callsign, the service object's position, name and
// text, the announcement switch and the default path. OK writes each field
// into the settings file and the running state; Cancel drops the edits.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace guidepost {

class MainWindow;
class GuidepostCore;
class Prompter;

class SetupDialog : public QDialog
{
    Q_OBJECT
public:
    SetupDialog(GuidepostCore &core, Prompter &prompter, QWidget *parent = nullptr);

    // Fillers, each putting one text into its field.
    void setCALLSIGN(const QString &text);
    void setGUIDEPOST_LAT(const QString &text);
    void setGUIDEPOST_LON(const QString &text);
    void setGUIDEPOST_CALLSIGN(const QString &text);
    void setBROADCAST_ENABLED(const QString &text);
    void setGUIDEPOST_TEXT(const QString &text);
    void setDEFAULT_PATH(const QString &text);

    // The fields from the current settings, as menuSetup does.
    void fillFromSettings();

    void okClicked();
    // Takes the station's callsign and position into the fields.
    void takeStationSettingsClicked();

public Q_SLOTS:
    // Cancel and Escape drop the edits without checking the field left.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fieldGotFocus(QObject *field);
    void fieldLostFocus(QObject *field);
    void checkCallsignField(QLineEdit *field);
    void checkTextField();

    GuidepostCore &core_;
    Prompter &prompter_;
    QLineEdit *callsignEdit = nullptr; // CALLSIGN
    QLineEdit *latitudeEdit = nullptr; // GUIDEPOST_LAT
    QLineEdit *longitudeEdit = nullptr; // GUIDEPOST_LON
    QLineEdit *serviceCallsignEdit = nullptr; // INFO_OBJECT_CALL
    QLineEdit *serviceTextEdit = nullptr; // INFO_OBJECT_TEXT
    QLineEdit *pathEdit = nullptr; // DEFAULT_PATH
    QCheckBox *broadcastCheck = nullptr; // BROADCAST_ENABLED
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *stationSettingsButton = nullptr;
    QLabel *hintLabel = nullptr;
    bool cancelling_ = false;
};

// The menu item Setup: fills the dialog from the settings and shows it.
void setUpSetupDialog(MainWindow &form);

} // namespace guidepost
