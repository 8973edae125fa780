#pragma once
// An information service wired to a recording host, with helpers to ask the
// station directly and to let it overhear a received data line.

#include "service/infoservice.h"
#include "support/recordinghost.h"

#include <QStringList>

namespace guidepost::test {

struct ServiceFixture
{
    RecordingHost rec;
    Settings settings;
    ObjectStore store;
    HostObjects host;
    InfoService service{settings, store, host};

    ServiceFixture()
    {
        host.mUIV = rec.newAddOn();
        host.mUivPlot = rec.newAddOn();
        host.mUivObject = rec.newObject();
        settings.CALLSIGN = QStringLiteral("STATION");
        rec.clear();
    }

    void add(const QString &name, const QString &text = QString(), double lat = 0.0,
             double lon = 0.0)
    {
        store.add({name, text, QString(), QString(), lat, lon});
    }

    // A message to the station, as the host hands it over; returns blnDoneIt.
    bool ask(const QString &text, const QString &from = QStringLiteral("DL1ABC-7"),
             const QString &returnPath = QStringLiteral("WIDE2-2"), qint16 port = 1,
             bool doneBefore = false)
    {
        QString cs = from, eff = QStringLiteral("WIDE1-1"), ret = returnPath,
                type = QStringLiteral("A"), t = text;
        bool done = doneBefore;
        service.mUIV_NotifyRemoteCommand(cs, eff, ret, port, type, t, done);
        return done;
    }

    // An overheard message from SENDER to OTHER, the way the station passes it.
    void overhear(const QString &text)
    {
        bool done = false;
        service.directRequest = false;
        service.handleMessage(QStringLiteral("SENDER"), settings.DEFAULT_PATH,
                              settings.DEFAULT_PATH, 1, QStringLiteral("A"), text, done);
    }

    // True when the line reached the message handler (it sets the context).
    bool passedOn(const QString &line)
    {
        service.requestCallsign.clear();
        service.parseAPRSData(line);
        return !service.requestCallsign.isEmpty();
    }

    QStringList sentTexts() const
    {
        QStringList out;
        for (const SentMessage &m : rec.messages)
            out << m.text;
        return out;
    }

    QStringList plottedNames() const
    {
        QStringList out;
        for (const Plot &p : rec.plots)
            out << p.record.objectName;
        return out;
    }

    QStringList killedNames() const
    {
        QStringList out;
        for (const Kill &k : rec.kills)
            out << k.name;
        return out;
    }
};

// A received data line as the station builds it: leading character, header,
// line break, information field, line break.
inline QString dataLine(const QString &header, const QString &info)
{
    return QStringLiteral("*") + header + QStringLiteral("\r\n") + info + QStringLiteral("\r\n");
}

} // namespace guidepost::test
