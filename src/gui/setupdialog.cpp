#include "gui/setupdialog.h"

#include "base/encoding.h"
#include "base/prompter.h"
#include "base/text.h"
#include "config/discovery.h"
#include "config/setupchecks.h"
#include "core/guidepostcore.h"
#include "gui/mainwindow.h"
#include "gui/windowplacement.h"
#include "station/codec/aprs.h"
#include "station/common/stationsettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace guidepost {

namespace {

const QString sameCall = QStringLiteral("Same call as UI-View");

} // namespace

SetupDialog::SetupDialog(GuidepostCore &core, Prompter &prompter, QWidget *parent)
    : QDialog(parent, fixedDialogFlags)
    , core_(core)
    , prompter_(prompter)
{
    setObjectName(QStringLiteral("SetupDialog"));
    setWindowTitle(QStringLiteral("UI-Guidepost Setup"));
    setModal(false);

    QFont bold = font();
    bold.setBold(true);

    auto makeLabel = [this, &bold](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setFont(bold);
        return l;
    };
    auto makeField = [this, &bold](const char *name, const QString &tip, int chars) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(bold);
        e->setAlignment(Qt::AlignCenter);
        e->setToolTip(tip);
        e->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(QLatin1Char('M')) * chars);
        return e;
    };

    Text1 = makeField("Text1", sameCall, 10);
    Text2 = makeField("Text2", QStringLiteral("Example 5241.00N"), 10);
    Text3 = makeField("Text3", QStringLiteral("Example 00230.00W"), 10);
    Text4 = makeField("Text4", sameCall, 10);
    Text5 = makeField("Text5", sameCall, 26);
    Text6 = makeField("Text6", sameCall, 10);
    Text2->setText(QStringLiteral("0000.00N"));
    Text3->setText(QStringLiteral("00000.00W"));
    Check1 = new QCheckBox(QStringLiteral("Enable BroadCast"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setFont(bold);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    // Row one: callsign, latitude, longitude.
    grid->addWidget(makeLabel(QStringLiteral("UI-View Callsign")), 0, 0);
    grid->addWidget(makeLabel(QStringLiteral("Latitude")), 0, 1);
    grid->addWidget(makeLabel(QStringLiteral("Longitude")), 0, 2);
    grid->addWidget(Text1, 1, 0);
    grid->addWidget(Text2, 1, 1);
    grid->addWidget(Text3, 1, 2);
    // Row two: the service object's name and text.
    grid->addWidget(makeLabel(QStringLiteral("Guidepost Callsign")), 2, 0);
    grid->addWidget(makeLabel(QStringLiteral("Guidepost Text")), 2, 1, 1, 2);
    grid->addWidget(Text4, 3, 0);
    grid->addWidget(Text5, 3, 1, 1, 2);
    // Row three: the switch and the default path.
    grid->addWidget(makeLabel(QStringLiteral("Default Path")), 4, 1);
    grid->addWidget(Check1, 5, 0);
    grid->addWidget(Text6, 5, 1);

    Command3 = new QPushButton(QStringLiteral("UI-View32 Setup"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setToolTip(
        QStringLiteral("Fill in the fields with information from the set-up in your UI-View32"));
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3->setAutoDefault(false);
    Command2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command3);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);

    Label2 = new QLabel(QStringLiteral("UI-Guidepost Set-up"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFrameShape(QFrame::StyledPanel);
    Label2->setFrameShadow(QFrame::Sunken);
    Label2->setTextFormat(Qt::PlainText);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->addWidget(Label2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (QLineEdit *e : {Text1, Text2, Text3, Text4, Text5})
        e->installEventFilter(this);

    // A click on OK or Cancel leaves the focus in the field, so the field's
    // check runs inside the button's own handler, as it does for Enter: a
    // message box shown from the field's focus-out would swallow the click.
    Command1->setFocusPolicy(Qt::TabFocus);
    Command2->setFocusPolicy(Qt::TabFocus);
    connect(Command1, &QPushButton::clicked, this, &SetupDialog::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, [this] {
        if (QWidget *f = focusWidget(); f == Text1 || f == Text4 || f == Text5)
            fieldLostFocus(f);
        reject();
    });
    connect(Command3, &QPushButton::clicked, this, &SetupDialog::Command3_Click);

    adjustSize();
    centreOnScreen(this);
}

void SetupDialog::setCALLSIGN(const QString &text)
{
    Text1->setText(text);
}
void SetupDialog::setGUIDEPOST_LAT(const QString &text)
{
    Text2->setText(text);
}
void SetupDialog::setGUIDEPOST_LON(const QString &text)
{
    Text3->setText(text);
}
void SetupDialog::setGUIDEPOST_CALLSIGN(const QString &text)
{
    Text4->setText(text);
}
void SetupDialog::setBROADCAST_ENABLED(const QString &text)
{
    Check1->setChecked(text == QLatin1String("TRUE"));
}
void SetupDialog::setGUIDEPOST_TEXT(const QString &text)
{
    Text5->setText(text);
}
void SetupDialog::setDEFAULT_PATH(const QString &text)
{
    Text6->setText(text);
}

void SetupDialog::fillFromSettings()
{
    const Settings &s = core_.settings;
    setCALLSIGN(s.CALLSIGN);
    setGUIDEPOST_LAT(s.GUIDEPOST_LAT);
    setGUIDEPOST_LON(s.GUIDEPOST_LON);
    setGUIDEPOST_CALLSIGN(s.INFO_OBJECT_CALL);
    setBROADCAST_ENABLED(s.BROADCAST_ENABLED);
    setGUIDEPOST_TEXT(s.INFO_OBJECT_TEXT);
    setDEFAULT_PATH(s.DEFAULT_PATH);
    // The dialog opens with its own hint; a field's hint comes when the
    // operator enters it.
    Command1->setFocus();
    Label2->setText(QStringLiteral("UI-Guidepost Set-up"));
}

bool SetupDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        fieldGotFocus(watched);
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the dialog for another window, or a menu opening, is not
        // leaving the field.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            fieldLostFocus(watched);
    }
    return QDialog::eventFilter(watched, event);
}

void SetupDialog::fieldGotFocus(QObject *field)
{
    if (field == Text1)
        Label2->setText(
            QStringLiteral("Be sure to use the same callsign as the one specified in UI-View32"));
    else if (field == Text2)
        Label2->setText(QStringLiteral("Latitude Format Like 5241.00N"));
    else if (field == Text3)
        Label2->setText(QStringLiteral("Longitude Format Like 00230.00W"));
    else if (field == Text4)
        Label2->setText(QStringLiteral("The callsign of the Guidepost object "));
}

void SetupDialog::fieldLostFocus(QObject *field)
{
    if (field == Text1 || field == Text4)
        checkCallsignField(static_cast<QLineEdit *>(field));
    else if (field == Text5)
        checkTextField();
}

void SetupDialog::checkCallsignField(QLineEdit *field)
{
    QString text = setupchecks::callsignField(field->text());
    const bool tooLong = setupchecks::callsignTooLong(text);
    if (tooLong)
        text.truncate(setupchecks::callsignLimit);
    // Callsigns and object names on the air are printable ASCII.
    if (const QString other = nonAsciiCharacters(text); !other.isEmpty()) {
        for (QChar c : other)
            text.remove(c);
        prompter_.tell(QStringLiteral("Only the letters A-Z, digits and ASCII signs can go on the "
                                      "air in a callsign or object name: \"%1\" is left out")
                           .arg(other));
    }
    field->setText(text);
    if (tooLong)
        prompter_.tell(QStringLiteral("Callsign is a maximum length of 9"));
}

void SetupDialog::checkTextField()
{
    QString text = Text5->text();
    if (setupchecks::serviceTextTooLong(text)) {
        text = leftCharacters(text, setupchecks::serviceTextLimit);
        Text5->setText(text);
        prompter_.tell(QStringLiteral("Text truncated as maximum length is 36 characters"));
    }
    if (const QString w = reservedWarning(text, QStringLiteral("The object text"), true);
        !w.isEmpty())
        prompter_.tell(w);
    if (!setupchecks::serviceTextNamesCallsign(text))
        prompter_.tell(
            QStringLiteral("$CALLSIGN not found in text no callsign substitution will be done"));
}

void SetupDialog::Command1_Click()
{
    // Enter in a field presses OK without the field losing the focus; its
    // check still comes first.
    if (QWidget *f = focusWidget(); f == Text1 || f == Text4 || f == Text5)
        fieldLostFocus(f);

    auto write = [this](const QString &key, const QString &value, bool upCase) {
        const FileResult r = core_.changeConfig(key, value, upCase);
        if (!r) {
            prompter_.tell(QStringLiteral("The settings could not be saved: %1\n"
                                          "Your entries are still in the Setup window; "
                                          "press OK to try again.")
                               .arg(r.error));
        }
        return r.ok;
    };

    for (const QString &w : setupchecks::identityWarnings(
             Text1->text(),
             aprs::isValidCallsign(core_.stationCallsign) ? core_.stationCallsign : QString(),
             Text4->text()))
        prompter_.tell(w);
    const QString path = Text6->text();
    if (!write(QStringLiteral("CALLSIGN="), Text1->text(), false)
        || !write(QStringLiteral("GUIDEPOST_LAT="), Text2->text(), false)
        || !write(QStringLiteral("GUIDEPOST_LON="), Text3->text(), false)
        || !write(QStringLiteral("DEFAULT_PATH="), path, true)
        || !write(QStringLiteral("INFO_OBJECT_CALL="), Text4->text(), false))
        return;
    const QString broadcast = Check1->isChecked() ? QStringLiteral("TRUE")
                                                  : QStringLiteral("FALSE");
    if (!write(QStringLiteral("BROADCAST_ENABLED="), broadcast, false))
        return;
    core_.setBROADCAST_ENABLED(broadcast);
    if (!write(QStringLiteral("INFO_OBJECT_TEXT="), Text5->text(), false))
        return;

    core_.setCALLSIGN(Text1->text());
    core_.setGUIDEPOST_LAT(Text2->text());
    core_.setGUIDEPOST_LON(Text3->text());
    core_.setGUIDEPOST_CALLSIGN(Text4->text());
    core_.setGUIDEPOST_TEXT(Text5->text());
    core_.setDEFAULT_PATH(path.toUpper());
    accept();
}

void SetupDialog::Command3_Click()
{
    const QString hostFolder = core_.hostLocator.findUIView32();
    if (hostFolder.isEmpty()) {
        prompter_.tell(QStringLiteral("Unable to locate UI-View32 from the windows registry"));
        return;
    }
    QString callsign, lat, lon;
    const FileResult r = loadUIView32Params(stationSettingsPath(hostFolder), callsign, lat, lon);
    if (!r) {
        prompter_.tell(r.error);
        return;
    }
    Text1->setText(callsign);
    Text2->setText(lat);
    Text3->setText(lon);
}

void setUpSetupDialog(MainWindow &form)
{
    QAction *menuSetup = form.menuBar()->addAction(QStringLiteral("&Setup"));
    menuSetup->setObjectName(QStringLiteral("menuSetup"));
    auto dialog = std::make_shared<QPointer<SetupDialog>>();
    QObject::connect(menuSetup, &QAction::triggered, &form, [&form, dialog] {
        SetupDialog *w = *dialog;
        if (!w) {
            w = new SetupDialog(form.core(), form.prompter(), &form);
            *dialog = w;
        }
        w->fillFromSettings();
        w->show();
        w->raise();
        w->activateWindow();
    });
}

} // namespace guidepost
