#pragma once
// The information service: takes received data lines and messages to the
// station apart, answers queries, transmits info objects and the service
// object through the host, and withdraws them again.

#include "base/host.h"
#include "config/settings.h"
#include "objects/objectstore.h"
#include "service/commandindex.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>

namespace guidepost {

struct WithdrawalEntry
{
    QString name;
    qint16 minutesLeft = 0; // 5..1 waiting, 0 withdrawal sent, -1 withdrawn
};

class InfoService
{
public:
    static constexpr int capacity = ObjectStore::capacity; // one place per info object

    InfoService(Settings &settings, ObjectStore &store, HostObjects &host);

    // Received data (DataAvailable).
    void mUIV_DataAvailable();
    void parseAPRSData(const QString &aprsData);

    // Messages to the station (NotifyRemoteCommand).
    void mUIV_NotifyRemoteCommand(QString &strCallsign, QString &strEffectiveDigiPath,
                                  QString &strReturnDigiPath, qint16 &intPort, QString &strMessType,
                                  QString &strText, bool &blnDoneIt);
    void handleMessage(const QString &strCallsign, const QString &strEffectiveDigiPath,
                       const QString &strReturnDigiPath, qint16 intPort, const QString &strMessType,
                       const QString &strText, bool &blnDoneIt);
    void answerQuery(const QString &message, bool &blnDoneIt);
    void buildCommandList();
    static QString removeLast2Digits(const QString &stringToParse);

    // Objects on the air and off again.
    void sendServiceObject();
    void sendInfoObject();
    void withdrawAllObjects();
    void timer2Tick();
    void timer3Tick();
    void timer4Tick();

    // State, public as the main window's shared state is.
    qint16 receivedPort = 1;
    QString lastDataKey;
    QString requestCallsign;
    QString requestReturnDigiPath;
    qint16 requestPort = 0;
    QString requestMessType;
    bool directRequest = false;
    qint16 currentObjectIndex = 0;
    std::array<QString, capacity> commandList;
    qint16 commandCount = 0;
    std::array<WithdrawalEntry, capacity> withdrawalList;
    qint16 withdrawalCount = 0;
    // The full list was compacted and held no withdrawn entry: none can
    // appear before the next withdrawal tick, so it need not be read again.
    bool withdrawalsAllPending = false;
    qint16 serviceObjectCountdown = 0;
    bool announceBlocked = false;
    quint64 announcements = 0; // "Msg ?NAME For Info" sent, for monitoring

    // The clock and the regional formats of "?TIME"/"?DATE"; tests replace them.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    QLocale locale = QLocale::system();

private:
    // Host operations; a failure is logged and reported as false.
    bool sendMessage(const QString &text);
    // The comment as it goes on the air (airComment).
    bool plotObject(const QString &name, float latitude, float longitude,
                    const QString &airCommentText);
    // The current entry's object.
    bool plotEntry(const InfoObject &entry);
    bool killObject(const QString &name);
    // Makes room by dropping withdrawn entries; false when all are pending.
    bool withdrawalRoom();
    // The last entry of that name still waiting to be withdrawn, or null.
    WithdrawalEntry *pendingWithdrawal(const QString &name);
    // The name as it goes on the air (ASCII, nine characters); each changed
    // name is logged once.
    QString onAirName(const QString &name);
    // The command names as the store stands now, read again when it
    // changed, so that a query reads only the entries it answers.
    const CommandIndex &commandIndex();

    Settings &settings_;
    ObjectStore &store_;
    HostObjects &host_;
    QSet<QString> namesAdapted_;
    CommandIndex index_;
    bool rebuildPosted_ = false;
    QObject storeWatch_; // ends the store's calls when the service goes
};

} // namespace guidepost
