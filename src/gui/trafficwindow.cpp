/*
 * Shows the station's traffic as a growing log beneath a label listing the ports' states.
 * setStation() connects the station's signals: traffic lines go to appendLine(), and a port change
 * makes showPortState() rebuild the whole label. The widgets and logged lines outlast a change of
 * station; only station_ and connections_ are replaced.
 */
#include "gui/trafficwindow.h"

#include "gui/followinglog.h"
#include "station/ports/port.h"
#include "station/station.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace guidepost {

TrafficWindow::TrafficWindow(Station &station, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ports_(new QLabel(this))
    , log_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TrafficWindow"));
    setWindowTitle(tr("Traffic"));
    ports_->setObjectName(QStringLiteral("portStates"));
    ports_->setTextFormat(Qt::PlainText);
    ports_->setWordWrap(true);
    log_->setObjectName(QStringLiteral("trafficLog"));
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    log_->setMaximumBlockCount(5000); // a day on a busy channel stays within memory
    log_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    log_->setAccessibleName(tr("Traffic"));
    followNewLines(log_);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ports_);
    layout->addWidget(log_, 1);
    resize(760, 420);
    setStation(station);
}

void TrafficWindow::setStation(Station &station)
{
    // Without dropping the old connections, a second call with the same station would log every
    // line twice.
    for (const auto &c : std::as_const(connections_))
        disconnect(c);
    station_ = &station;
    connections_ = {
        connect(&station, &Station::traffic, this, &TrafficWindow::appendLine),
        connect(&station, &Station::portStateChanged, this, [this] { showPortState(); })};
    // No signal has reported the new station's present states, so the label is filled here.
    showPortState();
}

void TrafficWindow::appendLine(const QString &line)
{
    QScrollBar *across = log_->horizontalScrollBar();
    const int left = across->value();
    // Appending moves the cursor to the end of the new line, which would
    // scroll the view sideways; the text is only appended, never edited.
    log_->appendPlainText(line);
    across->setValue(left);
}

// Showing the window returns to the newest line, even if the operator had scrolled up before
// hiding it.
void TrafficWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    log_->horizontalScrollBar()->setValue(0);
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

void TrafficWindow::showPortState()
{
    QStringList lines;
    // The two texts go in with one arg() call, so a "%3" inside a description stays literal
    // instead of taking the state.
    for (StationPort *p : station_->ports())
        lines << tr("Port %1 %2: %3").arg(p->number()).arg(p->description(), p->state().text());
    ports_->setText(lines.join(u'\n'));
}

} // namespace guidepost
