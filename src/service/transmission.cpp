// Objects on the air and off again: the service object, info objects with
// their withdrawal list, announcements, and the three timer ticks.

#include "base/text.h"
#include "map/positions.h"
#include "service/airtext.h"
#include "service/infoservice.h"
#include "service/servicelog.h"

namespace guidepost {

namespace {
constexpr qint16 serviceObjectMinutes = 15;
constexpr qint16 withdrawalMinutes = 5;
} // namespace

void InfoService::sendServiceObject()
{
    QString comment = settings_.INFO_OBJECT_TEXT;
    comment.replace(QLatin1StringView("$CALLSIGN"), trimSpacesView(settings_.CALLSIGN).toString());
    plotObject(settings_.INFO_OBJECT_CALL,
               float(convertAPRStoDecimal(settings_.GUIDEPOST_LAT, true)),
               float(convertAPRStoDecimal(settings_.GUIDEPOST_LON, false)), airComment(comment));
    serviceObjectCountdown = serviceObjectMinutes;
}

void InfoService::sendInfoObject()
{
    if (currentObjectIndex < 0 || currentObjectIndex >= ObjectStore::capacity)
        return;
    const InfoObject &entry = store_.at(currentObjectIndex);
    commandIndex(); // what it keeps of the entries follows the store

    if (!directRequest) {
        if (announceBlocked)
            return;
        announceBlocked = true;
        if (settings_.BROADCAST_ENABLED != QLatin1StringView("TRUE"))
            return;
        sendMessage(QStringLiteral("Msg ?") + removeLast2Digits(entry.name)
                    + QStringLiteral(" For Info"));
        ++announcements;
        return;
    }

    // An empty info text has nothing to say: no empty message.
    if (!trimSpacesView(entry.text).isEmpty())
        sendMessage(entry.text);
    // An object goes on the air only together with its withdrawal.
    if (!withdrawalRoom()) {
        // A list full of pending withdrawals (many askers who never stop)
        // still serves an object already on it: its pending withdrawal is
        // moved to five minutes from now instead of a second one added.
        if (WithdrawalEntry *pending = pendingWithdrawal(entry.name)) {
            plotEntry(entry);
            pending->minutesLeft = withdrawalMinutes;
            return;
        }
        qCWarning(lcService).noquote()
            << QStringLiteral("%1 withdrawals pending: the object %2 is not transmitted")
                   .arg(withdrawalCount)
                   .arg(entry.name);
        return;
    }
    plotEntry(entry);
    WithdrawalEntry &w = withdrawalList[std::size_t(withdrawalCount)];
    w.name = entry.name;
    w.minutesLeft = withdrawalMinutes;
    ++withdrawalCount;
}

bool InfoService::withdrawalRoom()
{
    if (withdrawalCount < 0)
        withdrawalCount = 0;
    if (withdrawalCount < capacity)
        return true;
    if (withdrawalsAllPending)
        return false;
    int kept = 0;
    for (int i = 0; i < withdrawalCount; ++i) {
        if (withdrawalList[std::size_t(i)].minutesLeft == -1)
            continue;
        if (kept != i)
            withdrawalList[std::size_t(kept)] = std::move(withdrawalList[std::size_t(i)]);
        ++kept;
    }
    withdrawalCount = qint16(kept);
    withdrawalsAllPending = withdrawalCount >= capacity;
    return !withdrawalsAllPending;
}

WithdrawalEntry *InfoService::pendingWithdrawal(const QString &name)
{
    const int count = std::clamp(int(withdrawalCount), 0, capacity);
    for (int i = count - 1; i >= 0; --i) {
        WithdrawalEntry &w = withdrawalList[std::size_t(i)];
        if (w.minutesLeft > 0 && w.name == name)
            return &w;
    }
    return nullptr;
}

void InfoService::withdrawAllObjects()
{
    const int count = std::clamp(int(withdrawalCount), 0, capacity);
    for (int i = 0; i < count; ++i) {
        const WithdrawalEntry &w = withdrawalList[std::size_t(i)];
        if (w.minutesLeft != -1)
            killObject(w.name);
    }
    killObject(settings_.INFO_OBJECT_CALL);
}

void InfoService::timer2Tick()
{
    --serviceObjectCountdown;
    if (serviceObjectCountdown < 1)
        sendServiceObject();
}

void InfoService::timer3Tick()
{
    withdrawalsAllPending = false;
    bool active = false;
    const int count = std::clamp(int(withdrawalCount), 0, capacity);
    for (int i = 0; i < count; ++i) {
        WithdrawalEntry &w = withdrawalList[std::size_t(i)];
        if (w.minutesLeft == -1)
            continue;
        active = true;
        --w.minutesLeft;
        if (w.minutesLeft == 0)
            killObject(w.name);
    }
    if (!active)
        withdrawalCount = 0;
}

void InfoService::timer4Tick()
{
    announceBlocked = false;
}

} // namespace guidepost
