#pragma once
// Writing a file whole: every file the program writes goes through here, so
// a crash or a second writer never leaves half a file or a mix of two.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace guidepost {

// Replaces the file at path with bytes (QSaveFile): they go to a temporary
// file beside it that no other write uses, are synced to disk and renamed
// over it, and the folder is synced so that the rename survives a power
// cut. A symbolic link is written through: its target is replaced and the
// link stays. A link whose target does not exist is refused and nothing is
// made. A replaced file keeps its owner, group and access rights, and is
// not replaced when its owner cannot be kept; a new one gets newFileRights
// when given, else the usual rights for new files, and when root makes it
// in a folder of another user, that user's ownership. Temporary files that
// killed writers left are removed.
// On failure the file is left as it was and why receives the cause (for
// example "Permission denied"), without the file's name.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *why = nullptr,
                         QFileDevice::Permissions newFileRights = {});

} // namespace guidepost
