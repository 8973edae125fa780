/*
 * Builds the Setup window in code and carries texts between its fields and the core's settings.
 * The menu action opens it with fillFromSettings. While the operator edits, an event filter turns
 * focus changes into hints and into checks of the callsign and text fields, which correct the
 * field itself and explain the change through the prompter. OK first runs the check of the field
 * still being edited, then hands the texts to applySetup, and closes the window on Applied alone.
 * cancelling_ is up during reject, so a window being dropped starts no check.
 */
#include "gui/setupdialog.h"

#include "base/encoding.h"
#include "base/prompter.h"
#include "base/text.h"
#include "config/discovery.h"
#include "config/setupchecks.h"
#include "core/guidepostcore.h"
#include "core/setupapply.h"
#include "gui/mainwindow.h"
#include "gui/windowplacement.h"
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

SetupDialog::SetupDialog(GuidepostCore &core, Prompter &prompter, QWidget *parent)
    : QDialog(parent, fixedDialogFlags)
    , core_(core)
    , prompter_(prompter)
{
    setObjectName(QStringLiteral("SetupDialog"));
    setWindowTitle(tr("UI-Guidepost Setup"));
    setModal(false);

    QFont bold = font();
    bold.setBold(true);
    const QString sameCall = tr("Same call as the station");

    // The minimum width is counted in the bold font the field uses: 10 asks for ten capital M's,
    // which leaves spare room for ordinary text. It is no limit on the length typed; the checks
    // see to that.
    auto makeField = [this, &bold](const char *name, const QString &tip, int chars) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(bold);
        e->setAlignment(Qt::AlignCenter);
        e->setToolTip(tip);
        e->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(QLatin1Char('M')) * chars);
        return e;
    };
    // Each label names its field for a screen reader and gives its mnemonic.
    auto makeLabel = [this, &bold](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setFont(bold);
        l->setBuddy(buddy);
        return l;
    };

    callsignEdit = makeField("callsignEdit", sameCall, 10);
    latitudeEdit = makeField("latitudeEdit", tr("Example 5241.00N"), 10);
    longitudeEdit = makeField("longitudeEdit", tr("Example 00230.00W"), 10);
    serviceCallsignEdit = makeField("serviceCallsignEdit", sameCall, 10);
    serviceTextEdit = makeField("serviceTextEdit", sameCall, 26);
    pathEdit = makeField("pathEdit", sameCall, 10);
    // A zero position stands here until fillFromSettings or takeStationSettingsClicked puts in a
    // real one.
    latitudeEdit->setText(QStringLiteral("0000.00N"));
    longitudeEdit->setText(QStringLiteral("00000.00W"));
    broadcastCheck = new QCheckBox(tr("Enable &BroadCast"), this);
    broadcastCheck->setObjectName(QStringLiteral("broadcastCheck"));
    broadcastCheck->setFont(bold);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    // Row one: callsign, latitude, longitude.
    grid->addWidget(makeLabel(tr("Station &Callsign"), callsignEdit), 0, 0);
    grid->addWidget(makeLabel(tr("&Latitude"), latitudeEdit), 0, 1);
    grid->addWidget(makeLabel(tr("Lo&ngitude"), longitudeEdit), 0, 2);
    grid->addWidget(callsignEdit, 1, 0);
    grid->addWidget(latitudeEdit, 1, 1);
    grid->addWidget(longitudeEdit, 1, 2);
    // Row two: the service object's name and text.
    grid->addWidget(makeLabel(tr("&Guidepost Callsign"), serviceCallsignEdit), 2, 0);
    grid->addWidget(makeLabel(tr("Guidepost &Text"), serviceTextEdit), 2, 1, 1, 2);
    grid->addWidget(serviceCallsignEdit, 3, 0);
    grid->addWidget(serviceTextEdit, 3, 1, 1, 2);
    // Row three: the switch and the default path.
    grid->addWidget(makeLabel(tr("Default &Path"), pathEdit), 4, 1);
    grid->addWidget(broadcastCheck, 5, 0);
    grid->addWidget(pathEdit, 5, 1);

    stationSettingsButton = new QPushButton(tr("Take from &Station"), this);
    stationSettingsButton->setObjectName(QStringLiteral("stationSettingsButton"));
    stationSettingsButton->setToolTip(
        tr("Fill in the fields with the callsign and position from the station's setup"));
    okButton = new QPushButton(tr("&OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    // Enter in a field presses the default button. The other two have autoDefault off, since an
    // autoDefault button becomes the default while it has the focus and would take Enter away from
    // OK.
    okButton->setDefault(true);
    cancelButton = new QPushButton(tr("C&ancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    stationSettingsButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(stationSettingsButton);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    hintLabel = new QLabel(tr("UI-Guidepost Set-up"), this);
    hintLabel->setObjectName(QStringLiteral("hintLabel"));
    hintLabel->setFrameShape(QFrame::StyledPanel);
    hintLabel->setFrameShadow(QFrame::Sunken);
    hintLabel->setTextFormat(Qt::PlainText);
    hintLabel->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->addWidget(hintLabel);
    // The window follows the layout's size hint and cannot be resized by hand. A hint that wraps
    // onto a second line therefore makes the window grow instead of being cut off.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (QLineEdit *e :
         {callsignEdit, latitudeEdit, longitudeEdit, serviceCallsignEdit, serviceTextEdit})
        e->installEventFilter(this);

    // A click on OK or Cancel leaves the focus in the field, so the field's
    // check runs inside OK's own handler, as it does for Enter: a message
    // box shown from the field's focus-out would swallow the click.
    okButton->setFocusPolicy(Qt::TabFocus);
    cancelButton->setFocusPolicy(Qt::TabFocus);
    connect(okButton, &QPushButton::clicked, this, &SetupDialog::okClicked);
    connect(cancelButton, &QPushButton::clicked, this, &SetupDialog::reject);
    connect(stationSettingsButton, &QPushButton::clicked, this,
            &SetupDialog::takeStationSettingsClicked);

    // The size is settled first, so that the centring works with the final one.
    adjustSize();
    centreOnScreen(this);
}

void SetupDialog::reject()
{
    // Hiding the dialog takes the focus from its field: that is no reason
    // to check what is being thrown away.
    cancelling_ = true;
    QDialog::reject();
    // Lowered again, or a later showing of the same dialog would skip its checks on leaving a
    // field.
    cancelling_ = false;
}

void SetupDialog::setCALLSIGN(const QString &text)
{
    callsignEdit->setText(text);
}
void SetupDialog::setGUIDEPOST_LAT(const QString &text)
{
    latitudeEdit->setText(text);
}
void SetupDialog::setGUIDEPOST_LON(const QString &text)
{
    longitudeEdit->setText(text);
}
void SetupDialog::setGUIDEPOST_CALLSIGN(const QString &text)
{
    serviceCallsignEdit->setText(text);
}
// Just the exact text "TRUE" ticks the box; "true", "1" or an empty setting clears it.
void SetupDialog::setBROADCAST_ENABLED(const QString &text)
{
    broadcastCheck->setChecked(text == QLatin1String("TRUE"));
}
void SetupDialog::setGUIDEPOST_TEXT(const QString &text)
{
    serviceTextEdit->setText(text);
}
void SetupDialog::setDEFAULT_PATH(const QString &text)
{
    pathEdit->setText(text);
}

// Replaces whatever the fields held, unsaved edits included. The setters start no check, because
// the checks hang on focus changes and not on the text changing, so a stored value is shown as it
// is.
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
    okButton->setFocus();
    hintLabel->setText(tr("UI-Guidepost Set-up"));
}

// Watches the five fields the constructor registered; the path field is not among them and has
// neither hint nor check. The base class's answer is passed on, so the field still receives the
// event and handles its cursor and selection as usual.
bool SetupDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        fieldGotFocus(watched);
    } else if (event->type() == QEvent::FocusOut && !cancelling_) {
        // Leaving the dialog for another window, or a menu opening, is not
        // leaving the field.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A message box that opens while a field has the focus takes it with the first of these
        // reasons. Without the test, the check okClicked runs could set off a second one for the
        // same field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            fieldLostFocus(watched);
    }
    return QDialog::eventFilter(watched, event);
}

// A widget without a branch here leaves the last hint standing. Coming back from another window
// sets the hint again, as focus gained is handled whatever its reason.
void SetupDialog::fieldGotFocus(QObject *field)
{
    if (field == callsignEdit)
        hintLabel->setText(
            tr("Be sure to use the same callsign as the one set in the station's setup"));
    else if (field == latitudeEdit)
        hintLabel->setText(tr("Latitude Format Like 5241.00N"));
    else if (field == longitudeEdit)
        hintLabel->setText(tr("Longitude Format Like 00230.00W"));
    else if (field == serviceCallsignEdit)
        hintLabel->setText(tr("The callsign of the Guidepost object "));
}

// Called by the event filter and by okClicked, so both ways out of a field run the same check.
// Latitude and longitude have none at this point and reach applySetup as typed. The cast holds
// because the field has just been matched against two line edits.
void SetupDialog::fieldLostFocus(QObject *field)
{
    if (field == callsignEdit || field == serviceCallsignEdit)
        checkCallsignField(static_cast<QLineEdit *>(field));
    else if (field == serviceTextEdit)
        checkTextField();
}

// Cuts to the limit first and drops foreign characters afterwards, so the result can be shorter
// than the limit. With a limit of 9, and if callsignField changes nothing, "DL0GP-10ÄXY" (11
// characters) is cut to "DL0GP-10Ä" and then loses the Ä: "DL0GP-10" remains, and both messages
// are told. tooLong is remembered from before the cut because its message comes last.
void SetupDialog::checkCallsignField(QLineEdit *field)
{
    QString text = setupchecks::callsignField(field->text());
    const bool tooLong = setupchecks::callsignTooLong(text);
    if (tooLong)
        text.truncate(setupchecks::callsignLimit);
    // Callsigns and object names on the air are printable ASCII.
    if (const QString other = nonAsciiCharacters(text); !other.isEmpty()) {
        // remove() takes out every occurrence, so a character listed twice does no harm.
        for (QChar c : other)
            text.remove(c);
        prompter_.tell(tr("Only the letters A-Z, digits and ASCII signs can go on the air in a "
                          "callsign or object name: \"%1\" is left out")
                           .arg(other));
    }
    // Written back even when nothing was cut, since callsignField may return something other than
    // what was typed.
    field->setText(text);
    if (tooLong)
        prompter_.tell(tr("Callsign is a maximum length of 9"));
}

// The warnings are worked out from the shortened text, so they speak of what is really left in the
// field. They are advice: the text stays as it is.
void SetupDialog::checkTextField()
{
    QString text = serviceTextEdit->text();
    if (setupchecks::serviceTextTooLong(text)) {
        text = leftCharacters(text, setupchecks::serviceTextLimit);
        serviceTextEdit->setText(text);
        prompter_.tell(tr("Text truncated as maximum length is 36 characters"));
    }
    // The warnings arrive as source strings and are looked up for translation here, at run time;
    // one without a translation is shown unchanged.
    for (const QString &w : serviceTextWarnings(text))
        prompter_.tell(tr(w.toUtf8().constData()));
}

// The values go to applySetup by position: callsign, latitude, longitude, service callsign,
// service text, switch, path. Neighbouring ones are plain strings, so two swapped by mistake would
// still compile. The fields are read after the focused field's check, which may have rewritten one
// of them.
void SetupDialog::okClicked()
{
    // Enter in a field presses OK without the field losing the focus; its
    // check still comes first.
    if (QWidget *f = focusWidget();
        f == callsignEdit || f == serviceCallsignEdit || f == serviceTextEdit)
        fieldLostFocus(f);

    // The text's warnings were told when the operator left the field.
    const SetupOutcome r = applySetup(core_, {callsignEdit->text(), latitudeEdit->text(),
                                              longitudeEdit->text(), serviceCallsignEdit->text(),
                                              serviceTextEdit->text(), broadcastCheck->isChecked(),
                                              pathEdit->text()});
    // Applied tells its warnings and then closes, as the settings are already in force. The other
    // two results keep the window and its entries: Refused asks for a different entry, while
    // NotSaved invites another press of OK with the same ones.
    switch (r.result) {
    case SetupOutcome::Result::Applied:
        for (const QString &w : r.identityWarnings)
            prompter_.tell(w);
        accept();
        return;
    case SetupOutcome::Result::Refused:
        prompter_.tell(r.message);
        return;
    case SetupOutcome::Result::NotSaved:
        prompter_.tell(r.message
                       + tr("\nYour entries are still in the Setup window; "
                            "press OK to try again."));
        return;
    }
}

// Reads the station's settings file into local texts and copies them to the fields after a
// successful read, so a failure leaves the fields untouched. Nothing is saved until OK; the
// service object's name and text, the switch and the path keep their contents.
void SetupDialog::takeStationSettingsClicked()
{
    const QString hostFolder = core_.hostLocator.findUIView32();
    if (hostFolder.isEmpty()) {
        prompter_.tell(tr("Unable to locate the station's settings"));
        return;
    }
    QString callsign, lat, lon;
    const FileResult r = loadUIView32Params(stationSettingsPath(hostFolder), callsign, lat, lon);
    if (!r) {
        prompter_.tell(r.error);
        return;
    }
    callsignEdit->setText(callsign);
    latitudeEdit->setText(lat);
    longitudeEdit->setText(lon);
}

void setUpSetupDialog(MainWindow &form)
{
    QAction *menuSetup = form.menuBar()->addAction(SetupDialog::tr("&Setup"));
    menuSetup->setObjectName(QStringLiteral("menuSetup"));
    // The lambda connected below holds a share of this opener, which keeps it alive after this
    // function returns and for as long as the connection exists. The dialog gets the form as its
    // parent and is deleted with it.
    auto dialog = std::make_shared<OpenOnce<SetupDialog>>(
        [&form] { return new SetupDialog(form.core(), form.prompter(), &form); });
    QObject::connect(menuSetup, &QAction::triggered, &form,
                     [dialog] { dialog->open([](SetupDialog *w) { w->fillFromSettings(); }); });
}

} // namespace guidepost
