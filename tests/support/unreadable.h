#pragma once
// Makes an existing file name unreadable, also for root: as root the name
// becomes a link to a file whose reading fails with an I/O error.

#include <QFile>
#include <QString>

#include <unistd.h>

namespace guidepost::test {

inline bool makeUnreadable(const QString &path)
{
    if (::geteuid() != 0)
        return QFile::setPermissions(path, QFileDevice::Permissions());
    QFile::remove(path);
    return QFile::link(QStringLiteral("/proc/self/mem"), path);
}

} // namespace guidepost::test
