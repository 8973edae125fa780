#pragma once
// Writing a file whole: every file the program writes goes through here, so
// a crash or a second writer never leaves half a file or a mix of two.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace guidepost {

// Replaces the file at path with bytes: they go to a temporary file of a
// name no other write uses, beside the file, are synced to disk and renamed
// over it. A symbolic link is written through: its target is replaced and
// the link stays. A link whose target does not exist is refused and nothing
// is made. A replaced file keeps its access rights; a new one gets
// newFileRights when given, else the usual rights for new files.
// On failure the file is left as it was and why receives the cause (for
// example "Permission denied"), without the file's name.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *why = nullptr,
                         QFileDevice::Permissions newFileRights = {});

} // namespace guidepost
