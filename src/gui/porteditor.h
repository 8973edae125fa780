#pragma once
// One port of the station, edited field by field: its kind, then host and
// TCP port, or device and baud rate, and the KISS channel. It builds the
// description --port takes and checks it as --port does; a wrong value is
// explained and the dialog stays open.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace guidepost {

class Prompter;
struct PortKind;

// The serial devices a TNC may be on: the stable names under
// devRoot/serial/by-id first, then devRoot/ttyUSB* and devRoot/ttyACM*.
QStringList serialDeviceCandidates(const QString &devRoot = QStringLiteral("/dev"));

class PortEditor : public QDialog
{
    Q_OBJECT
public:
    // The description a new port starts from: the first kind offered, at
    // its example host and default port.
    static QString firstDescription();

    PortEditor(Prompter &prompter, const QString &title, QWidget *parent = nullptr,
               const QString &devRoot = QStringLiteral("/dev"));

    // The fields from a description; one that cannot be read keeps the
    // fields as they are and returns false.
    bool setDescription(const QString &description);
    // The description the fields make, as --port takes it.
    QString description() const;

    void okClicked();

private:
    const PortKind &kind() const;
    void kindChanged();

    Prompter &prompter_;
    QComboBox *kind_ = nullptr;
    QLineEdit *host_ = nullptr;
    QLineEdit *tcpPort_ = nullptr;
    QComboBox *device_ = nullptr;
    QComboBox *baud_ = nullptr;
    QSpinBox *channel_ = nullptr;
    QLabel *note_ = nullptr;
    QLabel *preview_ = nullptr;
    QFormLayout *form_ = nullptr;
    const PortKind *shownKind_ = nullptr;
};

} // namespace guidepost
