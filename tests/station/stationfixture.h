/*
 * Runs a station whose time moves only when a test moves it, and collects what comes out.
 * openStation() must come first: it hooks lambdas to the loopback port and to the first add-on,
 * which append to sent, notified and dataLines. A test then puts a packet in with hear() or lets
 * time pass with advance(), and reads those lists.
 */
#pragma once
// A station on its loopback port with a clock of its own, and a small
// add-on that answers "?SHOP" the way the information service does.

#include "station/codec/packet.h"
#include "station/ports/loopbackport.h"
#include "station/station.h"
#include "support/qtprinters.h"
#include "support/testdirs.h"

#include <QDateTime>
#include <QList>

#include <gtest/gtest.h>
#include <ostream>

namespace guidepost::test {

struct Notified
{
    QString callsign, effectivePath, returnPath;
    qint16 port;
    QString type, text;
};

class StationFixture : public ::testing::Test
{
protected:
    void openStation(const QByteArray &ini = defaultIni(), QStringList ports = {"loopback"})
    {
        TestDirs::write(dirs.hostDir() + "uiview32.ini", ini);
        QString error;
        ASSERT_TRUE(station.open(dirs.hostDir(), ports, &error)) << error.toStdString();
        // The lambda reads the member at each call, so advance() only has to change now.
        station.setClock([this] { return now; });
        // Without a loopback port among ports this is null and sent stays empty; hear() needs that
        // port.
        if (LoopbackPort *l = station.loopback())
            QObject::connect(l, &LoopbackPort::transmitted,
                             [this](const Packet &p) { sent << QString::fromLatin1(toTnc2(p)); });
        addOn = station.newAddOn();
        plotter = station.newAddOn();
        record = station.newObject();
        QObject::connect(addOn.get(), &UivAddOn::NotifyRemoteCommand,
                         [this](QString &cs, QString &eff, QString &ret, qint16 &port,
                                QString &type, QString &text, bool &done) {
                             notified.append({cs, eff, ret, port, type, text});
                             // The command is already noted above, answered or not. Blanks around
                             // it and letter case are ignored, so " ?shop " matches too.
                             if (text.trimmed().toUpper() == QLatin1String("?SHOP")) {
                                 // Replies over the return path, on the port and with the type the
                                 // query came with.
                                 addOn->SendMessage(cs, ret, port, type,
                                                    QStringLiteral("Open 9-18"));
                                 record->setObjectName(QStringLiteral("SHOP"));
                                 record->setLatitude(52.5f);
                                 record->setLongitude(-2.25f);
                                 record->setComment(QStringLiteral("Open 9-18"));
                                 record->setSymbol(QStringLiteral("?"));
                                 record->setSymbolTable(QStringLiteral("\\"));
                                 plotter->PlotObject(*record);
                                 done = true;
                             }
                         });
        QObject::connect(addOn.get(), &UivAddOn::DataAvailable,
                         [this] { dataLines << addOn->GetData(); });
    }

    static QByteArray defaultIni()
    {
        return "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n";
    }

    void hear(const char *tnc2)
    {
        const auto p = parseTnc2(tnc2);
        ASSERT_TRUE(p) << tnc2;
        station.loopback()->injectNow(*p);
    }

    void advance(int seconds)
    {
        // Tick once a second, as the station's timer does.
        for (int i = 0; i < seconds; ++i) {
            // The clock moves before the tick: advance(2) from 07:05:00 ticks at 07:05:01 and
            // 07:05:02.
            now = now.addSecs(1);
            station.tick();
        }
    }

    QStringList takeSent()
    {
        QStringList s = sent;
        sent.clear();
        return s;
    }

    // Members are destroyed in reverse order, so the add-ons and the record go before the station
    // they came from, and dirs goes last.
    TestDirs dirs;
    Station station;
    QDateTime now = QDateTime(QDate(2024, 3, 9), QTime(7, 5, 0), Qt::UTC);
    std::unique_ptr<UivAddOn> addOn, plotter;
    std::unique_ptr<UivObject> record;
    QList<Notified> notified;
    QStringList dataLines;
    QStringList sent;
};

} // namespace guidepost::test
