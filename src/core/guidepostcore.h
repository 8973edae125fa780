#pragma once
// The information point's shared state and life cycle, without windows:
// settings, object store, information service, map calibration and the host
// references. Built once in main; MainWindow holds it and adds only what is visual,
// guidepostd holds it alone.

#include "base/host.h"
#include "config/discovery.h"
#include "config/settings.h"
#include "map/mapstate.h"
#include "objects/objectstore.h"
#include "service/infoservice.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace guidepost {

class Prompter;

class GuidepostCore : public QObject
{
    Q_OBJECT
public:
    // applicationDir: the program folder; executablePath: the real path of
    // the running program, for the registration file.
    GuidepostCore(const QString &applicationDir, const QString &executablePath,
                  QObject *parent = nullptr);
    ~GuidepostCore() override;

    // Start-up steps after the program folder: settings file check (default
    // file and registration), settings, object store, host objects, first
    // service object. Returns false with error set when it cannot go on.
    // Warnings that do not stop the start go to prompter.
    bool startUp(HostFactory &factory, Prompter &prompter, QString *error);
    void createHostObjects(HostFactory &factory);

    // The three endings. closeWindow and hostClosing withdraw (once);
    // exitNow does not. All three emit endRequested once.
    void closeWindow();
    void hostClosing();
    void exitNow();
    bool ending() const { return ending_; }

    // Setters of the settings (the last two transmit the service object).
    void setCALLSIGN(const QString &inCallsign);
    void setDEFAULT_PATH(const QString &path);
    void setBROADCAST_ENABLED(const QString &inBroadcastEnabled);
    void setGUIDEPOST_LAT(const QString &inGUIDEPOST_LAT);
    void setGUIDEPOST_LON(const QString &inGUIDEPOST_LON);
    void setGUIDEPOST_CALLSIGN(const QString &inGUIDEPOST_CALLSIGN);
    void setGUIDEPOST_TEXT(const QString &objectText);
    FileResult changeConfig(const QString &key, const QString &value, bool upCase);
    // On every start: the add-on takes the station's callsign while its own
    // is none, and the station's position while its own is the default.
    // False with error set when the settings file cannot be written.
    bool adoptStationIdentity(QString *error);

    // Writes the store; on failure tells the operator and keeps the store.
    // The store itself signals its changes (ObjectStore::changed).
    bool saveObjects(Prompter &prompter);

    // Shared state.
    QString applicationDir;
    QString executablePath;
    Settings settings;
    ObjectStore store;
    HostObjects host;
    InfoService service;
    MapState map;
    HostLocator hostLocator;
    // The station's callsign, taken into the default settings file of a
    // first start when it is a valid one.
    QString stationCallsign;
    // The station's position (APRS text), taken for the service object's
    // while the add-on's is the default.
    QString stationLatitude, stationLongitude;

    // True while the Objects editor window is open: it writes its whole list
    // back when it closes, so other editors of the store wait.
    bool objectsEditorOpen() const { return objectsEditorOpen_; }
    void setObjectsEditorOpen(bool open) { objectsEditorOpen_ = open; }

    // An object asked for that goes off the air at due: at the withdrawal
    // timer's tick where its minutes run out.
    struct PendingWithdrawal
    {
        QString name;
        QDateTime due;
    };
    QList<PendingWithdrawal> pendingWithdrawals(const QDateTime &now) const;

    QTimer Timer2; // service object every 15 minutes
    QTimer Timer3; // withdrawals
    QTimer Timer4; // one announcement a minute

Q_SIGNALS:
    // The program should end now with this exit code.
    void endRequested(int exitCode);
    // The host's map changed (MapHasChanged); the windows refresh.
    void mapHasChanged();

private:
    void beginEnd(bool withdraw);
    bool ending_ = false;
    bool objectsEditorOpen_ = false;
};

} // namespace guidepost
