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

    void Command1_Click(); // OK
    void Command3_Click(); // UI-View32 Setup

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fieldGotFocus(QObject *field);
    void fieldLostFocus(QObject *field);
    void checkCallsignField(QLineEdit *field);
    void checkTextField();

    GuidepostCore &core_;
    Prompter &prompter_;
    QLineEdit *Text1 = nullptr; // CALLSIGN
    QLineEdit *Text2 = nullptr; // GUIDEPOST_LAT
    QLineEdit *Text3 = nullptr; // GUIDEPOST_LON
    QLineEdit *Text4 = nullptr; // INFO_OBJECT_CALL
    QLineEdit *Text5 = nullptr; // INFO_OBJECT_TEXT
    QLineEdit *Text6 = nullptr; // DEFAULT_PATH
    QCheckBox *Check1 = nullptr; // BROADCAST_ENABLED
    QPushButton *Command1 = nullptr; // OK
    QPushButton *Command2 = nullptr; // Cancel
    QPushButton *Command3 = nullptr; // UI-View32 Setup
    QLabel *Label2 = nullptr; // hint line
};

// The menu item Setup: fills the dialog from the settings and shows it.
void setUpSetupDialog(MainWindow &form);

} // namespace guidepost
