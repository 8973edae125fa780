#pragma once
// The station: our stand-in for the host program. It implements the host's
// three objects for the add-on, moves packets through its ports (TNC2 pipe,
// KISS over TCP, APRS-IS, loopback), does the host's APRS work (acks,
// retries, objects, standard queries) and holds the map.

#include "shell/host.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace guidepost {

class StationMap;
class LoopbackPort;

class Station : public QObject, public HostFactory
{
    Q_OBJECT
public:
    explicit Station(QObject *parent = nullptr);
    ~Station() override;

    // hostFolder ends in "/" and holds uiview32.ini. portSpecs, when not
    // empty, replace the configured ports for this run. Returns false with
    // error set when the station cannot start.
    bool open(const QString &hostFolder, const QStringList &portSpecs, QString *error);

    std::unique_ptr<UivAddOn> newAddOn() override;
    std::unique_ptr<UivObject> newObject() override;

    StationMap *map();
    LoopbackPort *loopback(); // nullptr when no loopback port is open

    // The host closes: UIView32IsClosing is raised on the add-on objects.
    void closeHost();

Q_SIGNALS:
    // One line per packet received or transmitted, for the Traffic window.
    void traffic(const QString &line);
    // A port's state changed ("connected", "reconnecting in 4 s", ...).
    void portStateChanged(int port, const QString &state);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace guidepost
