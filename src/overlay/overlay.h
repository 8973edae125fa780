#pragma once
// Overlay files of the station: writing the info objects as an overlay into
// the overlay folder, and importing an overlay's objects into the store.

#include "objects/objectstore.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

namespace guidepost {

Q_DECLARE_LOGGING_CATEGORY(lcOverlay)

class HostLocator;
class ObjectStore;
class Prompter;

// The host folder followed by "Overlays/"; the user's home folder (ending
// in "/") when no host folder is recorded.
QString getOverlayPath(const HostLocator &locator);

// The overlay text of the store: comment line, then an object line and a
// name line per entry with a latitude; CR LF, UTF-8.
QByteArray overlayFileBytes(const ObjectStore &store);

// Empty when name is a plain file name, else the message for the operator:
// the export's file must stay inside the overlay folder.
QString overlayFileNameProblem(const QString &name);

// Asks for the file name, writes the file whole and tells the outcome.
// Returns the path written, or an empty text.
QString exportOverlayFile(const ObjectStore &store, const HostLocator &locator, Prompter &prompter);

struct ImportResult
{
    int imported = 0;
    bool complete = true; // false when the import stopped before the file's end
    int stoppedAtLine = 0; // 1-based line where it stopped, 0 when it could not read
    QString reason; // why it stopped
    QString message; // what the operator is told
};

// Appends the objects of the overlay file whose names are not in the store;
// names and texts are kept as the file has them. Does not tell or save.
ImportResult importOverlayFile(ObjectStore &store, const QString &filename);
// The same over the file's bytes; shownName names the file in the message.
ImportResult importOverlayBytes(ObjectStore &store, const QByteArray &bytes,
                                const QString &shownName);

// The first line of a file, for the Open Overlay preview; false when the
// file cannot be read or has no line.
bool readFirstLine(const QString &filename, QString &line);

} // namespace guidepost
