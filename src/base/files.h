#pragma once
// Finding and reading files as the add-on's files are met: names in any
// letter case (they come from a system that ignores case), read whole.

#include <QByteArray>
#include <QString>

namespace guidepost {

// The file called name in dir, whatever the letter case of its name: the
// exact name first, else the first in name order that matches without
// regard to case; empty when there is none.
QString findFileAnyCase(const QString &dir, const QString &name);

struct FileRead
{
    bool ok = false;
    bool opened = false; // false: the file could not be opened at all
    QString why; // the cause ("No such file or directory"), without the file's name
    explicit operator bool() const { return ok; }
};

// The whole content of the file at path into bytes. When reading fails after
// the file was opened, bytes holds what was read before the failure.
FileRead readWholeFile(const QString &path, QByteArray &bytes);

} // namespace guidepost
