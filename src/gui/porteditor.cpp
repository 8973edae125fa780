/*
 * Edits one port description, the text form of a port's kind, address and channel, through
 * separate fields. The kind decides which rows are visible and which defaults apply; description()
 * builds the text from the fields, and setDescription() spreads a text back over them. Every
 * change of a field rebuilds the preview from description(), and OK checks that same text before
 * accepting. shownKind_ remembers the kind the fields were last set up for, and it must be updated
 * in the right order or a port number the operator typed is replaced by a default.
 */
#include "gui/porteditor.h"

#include "base/prompter.h"
#include "gui/windowplacement.h"
#include "station/ports/portdescription.h"
#include "station/ports/portkinds.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace guidepost {

namespace {

// Like hasDevice below, this takes a null kind and answers false, so kindChanged can ask about
// shownKind_ without checking it first.
bool hasHost(const PortKind *k)
{
    return k && k->address == PortKind::Address::HostPort;
}

bool hasDevice(const PortKind *k)
{
    return k && k->address == PortKind::Address::DeviceBaud;
}

} // namespace

// The names under serial/by-id come first because they stay with the adapter, while ttyUSB and
// ttyACM numbers can change when it is plugged in again. One adapter may be listed under both
// names. A folder that does not exist adds nothing.
QStringList serialDeviceCandidates(const QString &devRoot)
{
    QStringList found;
    const QDir byId(QDir(devRoot).filePath(QStringLiteral("serial/by-id")));
    for (const QString &name :
         byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        found << byId.filePath(name);
    const QDir dev(devRoot);
    for (const QString &pattern : {QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")})
        for (const QString &name : dev.entryList(
                 {pattern}, QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
            found << dev.filePath(name);
    return found;
}

PortEditor::PortEditor(Prompter &prompter, const QString &title, QWidget *parent,
                       const QString &devRoot)
    : QDialog(parent, fixedDialogFlags)
    , prompter_(prompter)
{
    setObjectName(QStringLiteral("PortEditor"));
    setWindowTitle(title);

    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("portKind"));
    // The visible label is translated, so the untranslated name is stored as the item's data;
    // kind() and setDescription() look kinds up by that.
    for (const PortKind &k : portKinds())
        kind_->addItem(QCoreApplication::translate("PortKind", k.label.toUtf8().constData()),
                       k.name);

    host_ = new QLineEdit(this);
    host_->setObjectName(QStringLiteral("portHost"));
    host_->setToolTip(QStringLiteral("A host name or address, for example 127.0.0.1 or "
                                     "rotate.aprs2.net"));
    tcpPort_ = new QLineEdit(this);
    tcpPort_->setObjectName(QStringLiteral("portTcpPort"));
    tcpPort_->setToolTip(QStringLiteral("1 to 65535"));

    device_ = new QComboBox(this);
    device_->setObjectName(QStringLiteral("portDevice"));
    device_->setEditable(true);
    // A typed device name is used as it stands but is not added to the list.
    device_->setInsertPolicy(QComboBox::NoInsert);
    device_->addItems(serialDeviceCandidates(devRoot));
    device_->setToolTip(QStringLiteral("The serial device of the TNC; another name may be typed"));
    baud_ = new QComboBox(this);
    baud_->setObjectName(QStringLiteral("portBaud"));
    baud_->setEditable(true);
    baud_->setInsertPolicy(QComboBox::NoInsert);
    for (int rate : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
        baud_->addItem(QString::number(rate));
    baud_->setToolTip(QStringLiteral("The serial line's speed, as the TNC is set"));

    channel_ = new QSpinBox(this);
    channel_->setObjectName(QStringLiteral("portChannel"));
    channel_->setRange(0, 15);
    channel_->setToolTip(QStringLiteral("The TNC port the station's own beacons go to (0 to 15); "
                                        "replies go out where their addressee was heard"));

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("portKindNote"));
    note_->setWordWrap(true);
    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("portPreview"));
    preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Widths are counted in capital Ms of the dialog's font, so the fields grow with the font.
    const int em = QFontMetrics(font()).horizontalAdvance(u'M');
    host_->setMinimumWidth(em * 16);
    tcpPort_->setMaximumWidth(em * 6);
    baud_->setMaximumWidth(em * 8);
    channel_->setMaximumWidth(em * 5);
    device_->setMinimumWidth(em * 20);

    form_ = new QFormLayout;
    form_->addRow(QStringLiteral("Kind"), kind_);
    form_->addRow(QStringLiteral("Host"), host_);
    form_->addRow(QStringLiteral("TCP port"), tcpPort_);
    form_->addRow(QStringLiteral("Device"), device_);
    form_->addRow(QStringLiteral("Baud"), baud_);
    form_->addRow(QStringLiteral("KISS channel"), channel_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("portOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("portCancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form_);
    layout->addWidget(note_);
    layout->addSpacing(em / 2);
    layout->addWidget(preview_);
    layout->addWidget(buttons);
    setMinimumWidth(em * 34);

    connect(buttons, &QDialogButtonBox::accepted, this, &PortEditor::okClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // This connection comes before the one that refreshes the preview on the same signal. Qt calls
    // them in that order, so the preview sees the new kind's port already filled in.
    connect(kind_, &QComboBox::currentIndexChanged, this, &PortEditor::kindChanged);
    auto showDescription = [this] {
        preview_->setText(QStringLiteral("As --port: %1").arg(description()));
    };
    connect(host_, &QLineEdit::textChanged, this, showDescription);
    connect(tcpPort_, &QLineEdit::textChanged, this, showDescription);
    connect(device_, &QComboBox::currentTextChanged, this, showDescription);
    connect(baud_, &QComboBox::currentTextChanged, this, showDescription);
    connect(channel_, &QSpinBox::valueChanged, this, showDescription);
    connect(kind_, &QComboBox::currentIndexChanged, this, showDescription);

    // The speed starts at the default of the first serial kind in the table; a later change of
    // kind does not touch it.
    for (const PortKind &k : portKinds())
        if (hasDevice(&k)) {
            baud_->setCurrentText(QString::number(k.defaultBaud));
            break;
        }
    device_->setCurrentText(device_->count() > 0 ? device_->itemText(0) : QString());
    // The kinds were added before the signals were connected, so the first set-up of the rows and
    // the preview is done by hand.
    kindChanged();
    showDescription();
}

// Relies on the table of kinds holding at least one entry, as the fallback in kind() does too.
QString PortEditor::firstDescription()
{
    return portKinds().first().example();
}

const PortKind &PortEditor::kind() const
{
    const PortKind *k = portKind(kind_->currentData().toString());
    return k ? *k : portKinds().first();
}

// Fits the fields to the chosen kind. Hidden rows keep their contents, and description() reads
// only the fields its kind uses.
void PortEditor::kindChanged()
{
    const PortKind &k = kind();
    // The TCP port follows the kind while it holds the other kind's default.
    const QString port = tcpPort_->text().trimmed();
    // The default is also filled in when the field is empty or the previous kind had no TCP port.
    // If the old kind defaults to 8001 and the new one to 8100, a field holding 8001 becomes 8100,
    // while 9000 stays.
    if (hasHost(&k)
        && (port.isEmpty() || !hasHost(shownKind_)
            || port == QString::number(shownKind_->defaultTcpPort)))
        tcpPort_->setText(QString::number(k.defaultTcpPort));
    if (hasHost(&k)) {
        tcpPort_->setPlaceholderText(QString::number(k.defaultTcpPort));
        host_->setPlaceholderText(k.exampleHost);
    }
    if (hasDevice(&k))
        device_->lineEdit()->setPlaceholderText(k.exampleHost);
    form_->setRowVisible(host_, hasHost(&k));
    form_->setRowVisible(tcpPort_, hasHost(&k));
    form_->setRowVisible(device_, hasDevice(&k));
    form_->setRowVisible(baud_, hasDevice(&k));
    form_->setRowVisible(channel_, k.hasChannel);
    note_->setText(QCoreApplication::translate("PortKind", k.help.toUtf8().constData()));
    // Set only now, because the test above needs the previous kind. The pointer goes into the
    // table of kinds, whose entries must stay where they are.
    shownKind_ = &k;
    adjustSize();
}

// Returns false for a text that does not parse and then leaves all the fields unchanged.
bool PortEditor::setDescription(const QString &text)
{
    const auto d = parsePortDescription(text, nullptr);
    if (!d)
        return false;
    const PortKind *k = d->kind;
    // The fields first, so that the kind's change keeps them.
    shownKind_ = k;
    host_->setText(hasHost(k) ? d->host : QString());
    tcpPort_->setText(hasHost(k) ? QString::number(d->port) : QString());
    if (hasDevice(k)) {
        device_->setCurrentText(d->host);
        baud_->setCurrentText(QString::number(d->baud));
    }
    channel_->setValue(d->channel);
    kind_->setCurrentIndex(kind_->findData(k->name));
    // Selecting the index that is already current emits no signal, so the rows are set up here in
    // any case.
    kindChanged();
    return true;
}

// Puts the text together as name, address and options. Host ::1, port 8001 and channel 2 give the
// kind's name followed by :[::1]:8001,channel=2. An empty port or baud field is left out along
// with its colon.
QString PortEditor::description() const
{
    const PortKind &k = kind();
    QString d = k.name;
    if (hasHost(&k)) {
        QString host = host_->text().trimmed();
        // The brackets keep the address's own colons apart from the one before the port; an
        // address typed with them is not wrapped twice.
        if (host.contains(u':') && !host.startsWith(u'['))
            host = u'[' + host + u']'; // an IPv6 address
        d += u':' + host;
        if (const QString port = tcpPort_->text().trimmed(); !port.isEmpty())
            d += u':' + port;
    } else if (hasDevice(&k)) {
        d += u':' + device_->currentText().trimmed();
        if (const QString baud = baud_->currentText().trimmed(); !baud.isEmpty())
            d += u':' + baud;
    }
    // Channel 0 is left out, so a text without the option stands for channel 0.
    if (k.hasChannel && channel_->value() != 0)
        d += QStringLiteral(",channel=%1").arg(channel_->value());
    return d;
}

void PortEditor::okClicked()
{
    // On a problem the dialog stays open with the fields as typed. The problem's text is a phrase
    // that continues the word "The".
    if (const QString problem = portDescriptionProblem(description()); !problem.isEmpty()) {
        prompter_.tell(QStringLiteral("The ") + problem);
        return;
    }
    accept();
}

} // namespace guidepost
