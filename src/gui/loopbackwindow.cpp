#include "gui/loopbackwindow.h"

#include "station/codec/aprs.h"
#include "station/codec/packet.h"
#include "station/ports/loopbackport.h"
#include "station/station.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace guidepost {

LoopbackWindow::LoopbackWindow(Station &station, LoopbackPort &port, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , station_(station)
    , port_(port)
    , from_(new QLineEdit(QStringLiteral("VISIT-1"), this))
    , text_(new QLineEdit(QStringLiteral("?INFO"), this))
    , numbered_(new QCheckBox(QStringLiteral("With a message number"), this))
    , autoAck_(new QCheckBox(QStringLiteral("Acknowledge numbered replies"), this))
    , send_(new QPushButton(QStringLiteral("Send"), this))
    , replies_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("LoopbackWindow"));
    setWindowTitle(QStringLiteral("Loopback: %1").arg(station.callsign()));
    from_->setObjectName(QStringLiteral("Text0"));
    text_->setObjectName(QStringLiteral("Text1"));
    text_->setMaxLength(aprs::maxMessageText);
    numbered_->setObjectName(QStringLiteral("Check0"));
    numbered_->setChecked(true);
    autoAck_->setObjectName(QStringLiteral("Check1"));
    autoAck_->setChecked(true);
    send_->setObjectName(QStringLiteral("Command0"));
    send_->setDefault(true);
    replies_->setObjectName(QStringLiteral("List0"));
    replies_->setReadOnly(true);
    replies_->setLineWrapMode(QPlainTextEdit::NoWrap);
    replies_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("From"), from_);
    form->addRow(QStringLiteral("Message to %1").arg(station.callsign()), text_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(numbered_);
    layout->addWidget(autoAck_);
    layout->addWidget(send_);
    layout->addWidget(replies_, 1);
    resize(640, 400);

    connect(send_, &QPushButton::clicked, this, &LoopbackWindow::sendMessage);
    connect(text_, &QLineEdit::returnPressed, this, &LoopbackWindow::sendMessage);
    connect(&port, &LoopbackPort::transmitted, this, &LoopbackWindow::showTransmitted);
    connect(&station, &Station::messageRefused, this, [this, &port](int from, const QString &line) {
        if (from == port.number())
            replies_->appendPlainText(
                QStringLiteral("%1  %2").arg(QTime::currentTime().toString(Qt::ISODate), line));
    });
}

void LoopbackWindow::sendMessage()
{
    const QString from = from_->text().trimmed().toUpper();
    const QString text = text_->text();
    if (from.isEmpty() || from.contains(u' ') || from.size() > 9) {
        replies_->appendPlainText(QStringLiteral("\"%1\" cannot be a sender's callsign").arg(from));
        return;
    }
    Packet p;
    p.source = from;
    p.destination = QStringLiteral("APRS");
    p.info = aprs::encodeMessage(station_.callsign(), text,
                                 numbered_->isChecked() ? QString::number(nextNumber_++)
                                                        : QString());
    replies_->appendPlainText(
        QStringLiteral("%1  sent      %2")
            .arg(QTime::currentTime().toString(Qt::ISODate), QString::fromLatin1(toTnc2(p))));
    port_.inject(p);
}

void LoopbackWindow::showTransmitted(const Packet &packet)
{
    replies_->appendPlainText(
        QStringLiteral("%1  received  %2")
            .arg(QTime::currentTime().toString(Qt::ISODate), QString::fromLatin1(toTnc2(packet))));
    // Play the visitor's part: acknowledge what is addressed to it.
    const auto m = aprs::parseMessage(packet.info);
    const QString from = from_->text().trimmed().toUpper();
    if (!autoAck_->isChecked() || !m || m->kind != aprs::Message::Kind::Text || !m->numbered()
        || !aprs::sameCallsign(m->addressee, from))
        return;
    Packet ack;
    ack.source = from;
    ack.destination = QStringLiteral("APRS");
    ack.info = aprs::encodeAck(packet.source, m->number);
    port_.inject(ack);
}

} // namespace guidepost
