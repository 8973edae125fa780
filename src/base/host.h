#pragma once
// The host's three automation objects as the add-on sees them: the add-on
// object (data, messages, objects, the map), the map object and the object
// record. Our station implements them; tests use a recording fake.
// Events are Qt signals delivered on the UI thread with direct connections,
// so arguments passed by reference (blnDoneIt) reach the host again.

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace guidepost {

// Plain values of an object record, as a host reads them back.
struct ObjectRecord
{
    QString objectName;
    float latitude = 0.0f;
    float longitude = 0.0f;
    QString comment;
    QString symbol;
    QString symbolTable;
    qint16 numberA = 0;
    qint16 numberB = 0;
    bool flagA = false;
    bool flagB = false;
};

// The one object record filled before each PlotObject. Properties are set,
// never read by the add-on; the host reads them when it plots.
class UivObject
{
public:
    virtual ~UivObject() = default;
    virtual void setObjectName(const QString &name) = 0;
    virtual void setLatitude(float degrees) = 0;
    virtual void setLongitude(float degrees) = 0;
    virtual void setComment(const QString &comment) = 0;
    virtual void setSymbol(const QString &symbol) = 0;
    virtual void setSymbolTable(const QString &table) = 0;
    virtual void setNumberA(qint16 value) = 0;
    virtual void setNumberB(qint16 value) = 0;
    virtual void setFlagA(bool value) = 0;
    virtual void setFlagB(bool value) = 0;
    // What the record holds, for the host that plots it.
    virtual ObjectRecord values() const = 0;
};

// A UivObject that simply keeps its values; hosts build on it.
class SimpleUivObject : public UivObject
{
public:
    void setObjectName(const QString &name) override { record.objectName = name; }
    void setLatitude(float degrees) override { record.latitude = degrees; }
    void setLongitude(float degrees) override { record.longitude = degrees; }
    void setComment(const QString &comment) override { record.comment = comment; }
    void setSymbol(const QString &symbol) override { record.symbol = symbol; }
    void setSymbolTable(const QString &table) override { record.symbolTable = table; }
    void setNumberA(qint16 value) override { record.numberA = value; }
    void setNumberB(qint16 value) override { record.numberB = value; }
    void setFlagA(bool value) override { record.flagA = value; }
    void setFlagB(bool value) override { record.flagB = value; }
    ObjectRecord values() const override { return record; }

    ObjectRecord record;
};

// The host's map. CopyMapToClipboard hands the image over in-process: after a
// true result, handedOverImage() holds it (a QImage inside the QVariant; the
// core never looks inside). The desktop clipboard is never touched.
class UivMap : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual qint16 MapWidth() = 0;
    virtual qint16 MapHeight() = 0;
    // Full size of the map image; MapWidth/MapHeight are its 16-bit view.
    virtual qint32 mapWidth32() { return MapWidth(); }
    virtual qint32 mapHeight32() { return MapHeight(); }
    virtual QString MapFileName() = 0;
    virtual bool CopyMapToClipboard(qint32 &left, qint32 &top, qint32 &width, qint32 &height,
                                    QString &text, qint32 &a, qint32 &b, qint32 &c)
        = 0;
    virtual QVariant handedOverImage() = 0;
    virtual void releaseHandover() = 0;

Q_SIGNALS:
    void MapHasChanged();
};

// The host's add-on object. Operations return false when the host reports
// a failure; the add-on logs it and goes on.
class UivAddOn : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString GetData() = 0;
    virtual UivMap *GetMap() = 0;
    virtual bool PlotObject(UivObject &record) = 0;
    virtual bool KillObject(QString &name, qint32 zero) = 0;
    virtual bool SendMessage(QString &callsign, QString &path, qint16 &port, QString &messType,
                             const QString &text)
        = 0;

Q_SIGNALS:
    void DataAvailable();
    void UIView32IsClosing();
    void NotifyRemoteCommand(QString &strCallsign, QString &strEffectiveDigiPath,
                             QString &strReturnDigiPath, qint16 &intPort, QString &strMessType,
                             QString &strText, bool &blnDoneIt);
};

// What the add-on creates its host objects from.
class HostFactory
{
public:
    virtual ~HostFactory() = default;
    virtual std::unique_ptr<UivAddOn> newAddOn() = 0;
    virtual std::unique_ptr<UivObject> newObject() = 0;
};

// The four references the main window holds.
struct HostObjects
{
    std::unique_ptr<UivAddOn> mUIV;
    UivMap *mUivMap = nullptr; // owned by the host, lives as long as mUIV
    std::unique_ptr<UivAddOn> mUivPlot;
    std::unique_ptr<UivObject> mUivObject;

    bool ready() const { return mUIV && mUivPlot && mUivObject; }
};

} // namespace guidepost
