#include "station/stationmap.h"

#include "base/atomicfile.h"
#include "base/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <QTimer>

#include <limits>

namespace guidepost {

Q_LOGGING_CATEGORY(lcStationMap, "guidepost.station.map")

namespace {

std::shared_ptr<MapImageBackend> &backendSlot()
{
    static std::shared_ptr<MapImageBackend> backend;
    return backend;
}

// What a file looked like when last seen; a change of any part is a change.
struct FileStamp
{
    bool exists = false;
    qint64 size = -1;
    QDateTime modified;

    static FileStamp of(const QString &path)
    {
        const QFileInfo info(path);
        if (!info.isFile())
            return {};
        return {true, info.size(), info.lastModified()};
    }
    bool operator==(const FileStamp &) const = default;
};

qint16 clamp16(qint32 v)
{
    return qint16(qBound<qint32>(0, v, std::numeric_limits<qint16>::max()));
}

// The calibration of the embedded world map: 2048x1024 pixels from 180 W to
// 180 E and from 90 N to 90 S, so the two corners calibrate it exactly.
constexpr char defaultMapInfo[] = "90.00.00N,180.00.00W\r\n"
                                  "90.00.00S,180.00.00E\r\n"
                                  "World - NASA Visible Earth\r\n";

bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QString why;
    if (!writeFileAtomically(path, bytes, &why)) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
        return false;
    }
    return true;
}

} // namespace

void installMapImageBackend(std::shared_ptr<MapImageBackend> backend)
{
    backendSlot() = std::move(backend);
}

std::shared_ptr<MapImageBackend> mapImageBackend()
{
    return backendSlot();
}

QString defaultMapFile(const QString &hostFolder, QString *error)
{
    QFile image(QStringLiteral(":/guidepost/maps/world.jpg"));
    if (!image.exists()) {
        if (error)
            *error = QStringLiteral("This build has no embedded map");
        return {};
    }
    QString folder = hostFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                 + QStringLiteral("/guidepost/");
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString dir = folder + QStringLiteral("Maps/");
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Cannot create the map folder %1").arg(dir);
        return {};
    }
    const QString imagePath = dir + QStringLiteral("world.jpg");
    const QString infoPath = dir + QStringLiteral("world.inf");
    if (!QFileInfo::exists(imagePath)) {
        if (!image.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Cannot read the embedded map");
            return {};
        }
        if (!writeWhole(imagePath, image.readAll(), error))
            return {};
    }
    if (!QFileInfo::exists(infoPath) && !writeWhole(infoPath, QByteArray(defaultMapInfo), error))
        return {};
    return imagePath;
}

struct StationMap::Private
{
    QString path;
    // Made on the first read of the map: a change matters only to someone
    // who has read it, and a watch costs each run that never reads the map
    // (a daemon fed from a pipe, say) the kernel's wait when it is closed.
    std::unique_ptr<QFileSystemWatcher> watcher;
    QTimer settle; // editors write a file in several steps: report once
    FileStamp imageStamp;
    FileStamp infoStamp;

    QSize size;
    bool sizeKnown = false;
    QVariant decoded; // kept while the file is unchanged, so refreshes are cheap
    QVariant handedOver;
    QString lastError;

    QString infoPath() const
    {
        // The calibration file beside the image: the name up to its first
        // point, then "inf"; any letter case.
        const QFileInfo info(path);
        const QString name = info.fileName();
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        const QString wanted = name.left(dot + 1) + QStringLiteral("inf");
        const QString found = findFileAnyCase(info.path(), wanted);
        return found.isEmpty() ? info.dir().filePath(wanted) : found;
    }

    void forget()
    {
        size = {};
        sizeKnown = false;
        decoded = {};
    }
};

StationMap::StationMap(QObject *parent)
    : UivMap(parent)
    , d(std::make_unique<Private>())
{
    d->settle.setSingleShot(true);
    d->settle.setInterval(150);
    connect(&d->settle, &QTimer::timeout, this, &StationMap::fileTouched);
}

void StationMap::readingMap()
{
    if (d->watcher)
        return;
    d->watcher = std::make_unique<QFileSystemWatcher>();
    connect(d->watcher.get(), &QFileSystemWatcher::fileChanged, this,
            [this] { d->settle.start(); });
    connect(d->watcher.get(), &QFileSystemWatcher::directoryChanged, this,
            [this] { d->settle.start(); });
    watch();
}

StationMap::~StationMap() = default;

void StationMap::setMapFile(const QString &path)
{
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (absolute == d->path)
        return;
    d->path = absolute;
    d->forget();
    d->handedOver = {};
    watch();
    qCInfo(lcStationMap).noquote()
        << "Map" << (absolute.isEmpty() ? QStringLiteral("none") : absolute);
    Q_EMIT MapHasChanged();
}

QString StationMap::mapFile() const
{
    return d->path;
}

void StationMap::chooseMap(const QString &configured, const QString &hostFolder)
{
    if (!configured.isEmpty()) {
        setMapFile(configured);
        return;
    }
    QString why;
    const QString world = defaultMapFile(hostFolder, &why);
    if (world.isEmpty())
        qCWarning(lcStationMap).noquote() << "No default map:" << why;
    else
        setMapFile(world);
}

void StationMap::changed()
{
    d->forget();
    Q_EMIT MapHasChanged();
}

void StationMap::watch()
{
    if (!d->watcher)
        return;
    const QStringList watched = d->watcher->files() + d->watcher->directories();
    if (!watched.isEmpty())
        d->watcher->removePaths(watched);
    d->imageStamp = FileStamp::of(d->path);
    d->infoStamp = d->path.isEmpty() ? FileStamp{} : FileStamp::of(d->infoPath());
    if (d->path.isEmpty())
        return;
    // The folder too: a file replaced by rename drops the file's own watch.
    QStringList paths{QFileInfo(d->path).absolutePath()};
    if (d->imageStamp.exists)
        paths << d->path;
    if (d->infoStamp.exists)
        paths << d->infoPath();
    d->watcher->addPaths(paths);
}

void StationMap::fileTouched()
{
    const FileStamp image = FileStamp::of(d->path);
    const FileStamp info = FileStamp::of(d->infoPath());
    const bool changed = !(image == d->imageStamp) || !(info == d->infoStamp);
    watch();
    if (!changed)
        return;
    d->forget();
    qCInfo(lcStationMap).noquote() << "Map file changed:" << d->path;
    Q_EMIT MapHasChanged();
}

QSize StationMap::size()
{
    readingMap();
    if (!d->sizeKnown) {
        const std::shared_ptr<MapImageBackend> backend = mapImageBackend();
        if (!backend || d->path.isEmpty())
            return {};
        d->size = backend->imageSize(d->path);
        d->sizeKnown = true;
    }
    return d->size.isValid() ? d->size : QSize(0, 0);
}

qint16 StationMap::MapWidth()
{
    return clamp16(mapWidth32());
}

qint16 StationMap::MapHeight()
{
    return clamp16(mapHeight32());
}

qint32 StationMap::mapWidth32()
{
    return size().width();
}

qint32 StationMap::mapHeight32()
{
    return size().height();
}

QString StationMap::MapFileName()
{
    readingMap(); // the caller reads the calibration beside it
    return d->path;
}

bool StationMap::CopyMapToClipboard(qint32 &, qint32 &, qint32 &, qint32 &, QString &, qint32 &,
                                    qint32 &, qint32 &)
{
    // The whole map is handed over whatever part is asked for: the add-on
    // always asks for all of it.
    readingMap();
    d->handedOver = {};
    const std::shared_ptr<MapImageBackend> backend = mapImageBackend();
    if (!backend) {
        d->lastError = QStringLiteral("This program cannot read map images");
        return false;
    }
    if (d->path.isEmpty()) {
        d->lastError = QStringLiteral("The station has no map");
        return false;
    }
    if (d->decoded.isNull() || !(FileStamp::of(d->path) == d->imageStamp)) {
        d->forget();
        d->imageStamp = FileStamp::of(d->path);
        QString why;
        d->decoded = backend->loadImage(d->path, &why);
        if (d->decoded.isNull()) {
            d->lastError = QStringLiteral("Cannot read the map %1: %2").arg(d->path, why);
            qCWarning(lcStationMap).noquote() << d->lastError;
            return false;
        }
    }
    d->lastError.clear();
    d->handedOver = d->decoded;
    return true;
}

QVariant StationMap::handedOverImage()
{
    return d->handedOver;
}

void StationMap::releaseHandover()
{
    d->handedOver = {};
}

QString StationMap::lastError() const
{
    return d->lastError;
}

} // namespace guidepost
