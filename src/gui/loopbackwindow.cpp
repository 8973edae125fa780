/*
 * Lets the operator act as a visiting station on the loopback port. sendMessage builds a message
 * packet and injects it into the port; what the station transmits there comes back through
 * showTransmitted, which logs it and may inject an acknowledgement. Messages held back by the loop
 * guard arrive by a separate signal of the station. The window keeps plain pointers to station and
 * port, so setStation must supply new ones before it is used with a reopened station.
 */
#include "gui/loopbackwindow.h"

#include "gui/followinglog.h"
#include "station/codec/aprs.h"
#include "station/codec/packet.h"
#include "station/ports/loopbackport.h"
#include "station/station.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace guidepost {

namespace {

// The start of the station's line for a message its loop guard held back.
const QString loopGuardLine = QStringLiteral("Loop guard: ");

} // namespace

LoopbackWindow::LoopbackWindow(Station &station, LoopbackPort &port, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , station_(&station)
    , port_(&port)
    , prompt_(new QLabel(this))
    , from_(new QLineEdit(QStringLiteral("VISIT-1"), this))
    , text_(new QLineEdit(QStringLiteral("?INFO"), this))
    , numbered_(new QCheckBox(tr("With a message &number"), this))
    , autoAck_(new QCheckBox(tr("&Acknowledge numbered replies"), this))
    , send_(new QPushButton(tr("&Send"), this))
    , replies_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("LoopbackWindow"));
    from_->setObjectName(QStringLiteral("senderEdit"));
    text_->setObjectName(QStringLiteral("messageEdit"));
    text_->setMaxLength(aprs::maxMessageText);
    numbered_->setObjectName(QStringLiteral("numberedCheck"));
    numbered_->setChecked(true);
    autoAck_->setObjectName(QStringLiteral("autoAckCheck"));
    autoAck_->setChecked(true);
    send_->setObjectName(QStringLiteral("sendButton"));
    send_->setDefault(true);
    replies_->setObjectName(QStringLiteral("repliesLog"));
    replies_->setReadOnly(true);
    replies_->setLineWrapMode(QPlainTextEdit::NoWrap);
    replies_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Beyond 5000 lines the oldest are dropped, which bounds the memory of a window left open.
    replies_->setMaximumBlockCount(5000);
    replies_->setAccessibleName(tr("Sent and received"));
    followNewLines(replies_);

    auto *fromLabel = new QLabel(tr("&From"), this);
    fromLabel->setBuddy(from_);
    prompt_->setBuddy(text_);
    auto *form = new QFormLayout;
    form->addRow(fromLabel, from_);
    form->addRow(prompt_, text_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(numbered_);
    layout->addWidget(autoAck_);
    layout->addWidget(send_);
    layout->addWidget(replies_, 1);
    resize(640, 400);

    connect(send_, &QPushButton::clicked, this, &LoopbackWindow::sendMessage);
    // Default buttons answer Enter in dialogs, and this is an ordinary window, so Enter in the
    // message field is connected separately.
    connect(text_, &QLineEdit::returnPressed, this, &LoopbackWindow::sendMessage);
    // Sets the title, the prompt and the two connections, in the same way as for a later change of
    // station.
    setStation(station, port);
}

LoopbackWindow::~LoopbackWindow() = default;

void LoopbackWindow::setStation(Station &station, LoopbackPort &port)
{
    // Without this, lines from the former port would go on appearing if it still exists. On the
    // first call the connections are empty, and disconnecting them does nothing.
    disconnect(portConnection_);
    disconnect(refusedConnection_);
    station_ = &station;
    port_ = &port;
    setWindowTitle(tr("Loopback: %1").arg(station.callsign()));
    prompt_->setText(tr("&Message to %1").arg(station.callsign()));
    portConnection_ = connect(&port, &LoopbackPort::transmitted, this,
                              &LoopbackWindow::showTransmitted);
    // Only what the visitor sent here: a refusal on the radio is not its.
    refusedConnection_ = connect(
        &station, &Station::messageRefused, this, [this](int from, const QString &line) {
            // The signal covers the whole station, so the port number picks out this window's
            // messages. The prefix is cut because showLoopGuard words it anew: "Loop guard:
            // repeated" gives "repeated", and a line without the prefix is passed on whole.
            if (port_ && from == port_->number())
                showLoopGuard(line.startsWith(loopGuardLine) ? line.mid(loopGuardLine.size())
                                                             : line);
        });
}

void LoopbackWindow::showLine(const QString &line)
{
    // The view follows new lines while it shows the last one, and always
    // shows the lines' beginnings (time and direction).
    replies_->appendPlainText(line);
    replies_->horizontalScrollBar()->setValue(0);
}

void LoopbackWindow::showLoopGuard(const QString &why)
{
    showLine(tr("%1  no answer: the station's loop guard held the message back (%2)")
                 .arg(QTime::currentTime().toString(Qt::ISODate), why));
}

void LoopbackWindow::sendMessage()
{
    // The sender is brought into the form callsigns take, so " visit-1 " becomes VISIT-1; the
    // message text goes out as typed.
    const QString from = from_->text().trimmed().toUpper();
    const QString text = text_->text();
    // The station answers only callsigns it could send a reply to.
    if (!aprs::isValidSourceCallsign(from) || aprs::sameCallsign(from, station_->callsign())) {
        showLine(tr("\"%1\" cannot be a sender's callsign: the station answers callsigns such as "
                    "DL9VIS or DL9VIS-1, not NOCALL and not its own")
                     .arg(from));
        return;
    }
    Packet p;
    p.source = from;
    p.destination = QStringLiteral("APRS");
    // The counter moves on just for numbered messages: 1, then one without a number, then 2. It
    // belongs to the window and does not start again with a new station. An empty number makes an
    // unnumbered message.
    p.info = aprs::encodeMessage(station_->callsign(), text,
                                 numbered_->isChecked() ? QString::number(nextNumber_++)
                                                        : QString());
    showLine(tr("%1  sent      %2")
                 .arg(QTime::currentTime().toString(Qt::ISODate), QString::fromLatin1(toTnc2(p))));
    // The sent line is logged before this, so that it stands above a reply the station gives
    // during the call.
    port_->inject(p);
}

// Every packet the port reports is logged, whoever it is addressed to; the conditions further down
// concern the acknowledgement alone.
void LoopbackWindow::showTransmitted(const Packet &packet)
{
    showLine(
        tr("%1  received  %2")
            .arg(QTime::currentTime().toString(Qt::ISODate), QString::fromLatin1(toTnc2(packet))));
    // Play the visitor's part: acknowledge what is addressed to it.
    const auto m = aprs::parseMessage(packet.info);
    const QString from = from_->text().trimmed().toUpper();
    // Only a numbered text to the present sender is acknowledged. Acknowledgements are not texts,
    // so the two sides cannot go on acknowledging each other. The sender field is read now: if it
    // was changed after sending, a reply to the former callsign gets no answer. The test of m must
    // stay ahead of the uses of it.
    if (!autoAck_->isChecked() || !m || m->kind != aprs::Message::Kind::Text || !m->numbered()
        || !aprs::sameCallsign(m->addressee, from))
        return;
    Packet ack;
    ack.source = from;
    ack.destination = QStringLiteral("APRS");
    // The acknowledgement goes back to the packet's source with the number received: a reply
    // numbered 7 to VISIT-1 brings an ack of 7 from VISIT-1. It gets no line of its own here.
    ack.info = aprs::encodeAck(packet.source, m->number);
    port_->inject(ack);
}

} // namespace guidepost
