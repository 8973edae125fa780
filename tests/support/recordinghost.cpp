/*
 * Stands in for the host program so that tests can check what was asked of it. Add-ons and objects
 * made by one RecordingHost write to its single calls list, so property settings, plots and
 * messages can be checked in the order they happened; plots, messages and kills also keep their
 * arguments. Setting operationsFail makes those three operations report failure, though they are
 * still recorded.
 */
#include "support/recordinghost.h"

namespace guidepost::test {

bool RecordingMap::CopyMapToClipboard(qint32 &, qint32 &, qint32 &, qint32 &, QString &, qint32 &,
                                      qint32 &, qint32 &)
{
    // An attempt counts even when it is refused; the image is handed over only when copyResult is
    // true, and the arguments stay as they were.
    ++copies;
    if (copyResult)
        handedOver = image;
    return copyResult;
}

QString RecordingAddOn::GetData()
{
    host_.calls << QStringLiteral("GetData");
    return host_.data;
}

UivMap *RecordingAddOn::GetMap()
{
    return &host_.map;
}

bool RecordingAddOn::PlotObject(UivObject &record)
{
    // The values are copied at the time of the call, so setting the record again later leaves the
    // stored plot as it was.
    const ObjectRecord r = record.values();
    host_.calls << QStringLiteral("PlotObject %1").arg(r.objectName);
    host_.plots.append({r, id_});
    return !host_.operationsFail;
}

bool RecordingAddOn::KillObject(QString &name, qint32 zero)
{
    host_.calls << QStringLiteral("KillObject %1").arg(name);
    host_.kills.append({name, zero, id_});
    return !host_.operationsFail;
}

bool RecordingAddOn::SendMessage(QString &callsign, QString &path, qint16 &port, QString &messType,
                                 const QString &text)
{
    // One arg() call with all five texts fills the places in a single pass, so a %1 inside a
    // message is left as it is.
    host_.calls << QStringLiteral("SendMessage %1|%2|%3|%4|%5")
                       .arg(callsign, path, QString::number(port), messType, text);
    host_.messages.append({callsign, path, port, messType, text, id_});
    return !host_.operationsFail;
}

std::unique_ptr<UivAddOn> RecordingHost::newAddOn()
{
    // Ids count from 1 in order of creation. The caller owns the add-on; addOns keeps a plain
    // pointer, and clear() leaves that list alone, so numbering goes on.
    auto a = std::make_unique<RecordingAddOn>(*this, int(addOns.size()) + 1);
    addOns.append(a.get());
    return a;
}

std::unique_ptr<UivObject> RecordingHost::newObject()
{
    return std::make_unique<RecordingObject>(*this);
}

void RecordingHost::clear()
{
    calls.clear();
    messages.clear();
    plots.clear();
    kills.clear();
}

QStringList RecordingHost::callsStarting(const QString &prefix) const
{
    QStringList out;
    for (const QString &c : calls)
        if (c.startsWith(prefix))
            out << c;
    return out;
}

#define GP_RECORD(prop, expr) host_.calls << QStringLiteral("set " prop "=%1").arg(expr)

void RecordingObject::setObjectName(const QString &v)
{
    GP_RECORD("ObjectName", v);
    SimpleUivObject::setObjectName(v);
}
void RecordingObject::setLatitude(float v)
{
    // Nine significant digits tell any two floats apart: 52.1f is logged as 52.0999985.
    GP_RECORD("Latitude", QString::number(v, 'g', 9));
    SimpleUivObject::setLatitude(v);
}
void RecordingObject::setLongitude(float v)
{
    GP_RECORD("Longitude", QString::number(v, 'g', 9));
    SimpleUivObject::setLongitude(v);
}
void RecordingObject::setComment(const QString &v)
{
    GP_RECORD("Comment", v);
    SimpleUivObject::setComment(v);
}
void RecordingObject::setSymbol(const QString &v)
{
    GP_RECORD("Symbol", v);
    SimpleUivObject::setSymbol(v);
}
void RecordingObject::setSymbolTable(const QString &v)
{
    GP_RECORD("SymbolTable", v);
    SimpleUivObject::setSymbolTable(v);
}
void RecordingObject::setNumberA(qint16 v)
{
    GP_RECORD("NumberA", QString::number(v));
    SimpleUivObject::setNumberA(v);
}
void RecordingObject::setNumberB(qint16 v)
{
    GP_RECORD("NumberB", QString::number(v));
    SimpleUivObject::setNumberB(v);
}
void RecordingObject::setFlagA(bool v)
{
    GP_RECORD("FlagA", v ? QStringLiteral("true") : QStringLiteral("false"));
    SimpleUivObject::setFlagA(v);
}
void RecordingObject::setFlagB(bool v)
{
    GP_RECORD("FlagB", v ? QStringLiteral("true") : QStringLiteral("false"));
    SimpleUivObject::setFlagB(v);
}

} // namespace guidepost::test
