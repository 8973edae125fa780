/*
 * Looks a file up by listing its folder and comparing names, and reads a file whole while telling
 * a failed open from a read that broke off.
 */
#include "base/files.h"

#include <QDir>
#include <QFile>

namespace guidepost {

QString findFileAnyCase(const QString &dir, const QString &name)
{
    const QDir folder(dir);
    const QString wanted = name.toUpper();
    QString found;
    const QStringList entries = folder.entryList(QDir::Files, QDir::Name);
    for (const QString &entry : entries) {
        if (entry == name)
            return folder.filePath(entry);
        // Only the first match in name order is kept, yet the loop runs on, since the exact name
        // may still follow.
        if (found.isEmpty() && entry.toUpper() == wanted)
            found = folder.filePath(entry);
    }
    return found;
}

FileRead readWholeFile(const QString &path, QByteArray &bytes)
{
    FileRead r;
    bytes.clear();
    QFile f(path);
    r.opened = f.open(QIODevice::ReadOnly);
    if (r.opened)
        bytes = f.readAll();
    r.ok = r.opened && f.error() == QFileDevice::NoError;
    if (!r.ok)
        r.why = f.errorString();
    return r;
}

} // namespace guidepost
