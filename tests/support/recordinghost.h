#pragma once
// A fake of the host's three objects that records every call with its
// arguments, in order, so tests can compare what the add-on did.

#include "base/host.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace guidepost::test {

class RecordingHost;

class RecordingMap : public UivMap
{
    Q_OBJECT
public:
    qint16 MapWidth() override { return qint16(width); }
    qint16 MapHeight() override { return qint16(height); }
    qint32 mapWidth32() override { return width; }
    qint32 mapHeight32() override { return height; }
    QString MapFileName() override { return fileName; }
    bool CopyMapToClipboard(qint32 &left, qint32 &top, qint32 &w, qint32 &h, QString &text,
                            qint32 &a, qint32 &b, qint32 &c) override;
    QVariant handedOverImage() override { return handedOver; }
    void releaseHandover() override { handedOver = {}; }

    qint32 width = 0;
    qint32 height = 0;
    QString fileName;
    bool copyResult = false;
    QVariant image; // what a successful copy hands over
    QVariant handedOver;
    int copies = 0;
};

class RecordingAddOn : public UivAddOn
{
    Q_OBJECT
public:
    RecordingAddOn(RecordingHost &host, int id)
        : host_(host)
        , id_(id)
    {
    }
    QString GetData() override;
    UivMap *GetMap() override;
    bool PlotObject(UivObject &record) override;
    bool KillObject(QString &name, qint32 zero) override;
    bool SendMessage(QString &callsign, QString &path, qint16 &port, QString &messType,
                     const QString &text) override;
    int id() const { return id_; }

private:
    RecordingHost &host_;
    int id_;
};

class RecordingObject : public SimpleUivObject
{
public:
    explicit RecordingObject(RecordingHost &host)
        : host_(host)
    {
    }
    void setObjectName(const QString &v) override;
    void setLatitude(float v) override;
    void setLongitude(float v) override;
    void setComment(const QString &v) override;
    void setSymbol(const QString &v) override;
    void setSymbolTable(const QString &v) override;
    void setNumberA(qint16 v) override;
    void setNumberB(qint16 v) override;
    void setFlagA(bool v) override;
    void setFlagB(bool v) override;

private:
    RecordingHost &host_;
};

struct SentMessage
{
    QString callsign, path;
    qint16 port = 0;
    QString messType, text;
    int addOn = 0; // which add-on object was called (1 = first created)
};

struct Plot
{
    ObjectRecord record;
    int addOn = 0;
};

struct Kill
{
    QString name;
    qint32 zero = -1;
    int addOn = 0;
};

class RecordingHost : public HostFactory
{
public:
    std::unique_ptr<UivAddOn> newAddOn() override;
    std::unique_ptr<UivObject> newObject() override;

    // Every call in order, one line each: "SendMessage CS|PATH|PORT|TYPE|TEXT",
    // "PlotObject NAME", "KillObject NAME", "set Property=value".
    QStringList calls;
    QList<SentMessage> messages;
    QList<Plot> plots;
    QList<Kill> kills;

    QString data; // what GetData returns
    bool operationsFail = false; // make every operation report a failure
    RecordingMap map;
    QList<RecordingAddOn *> addOns; // in creation order, owned by the add-on

    void clear();
    QStringList callsStarting(const QString &prefix) const;
};

} // namespace guidepost::test
