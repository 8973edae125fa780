#pragma once
// The folders of a benchmark run: root/D, the program folder with
// guidepost.ini and 2001 objects (SHOP, SHOP1 ... SHOP34, so "?SHOP" has 35
// answers, and PLACE35 ... PLACE2000), and root/H, the station folder with
// uiview32.ini, both for the callsign DL0GP.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace guidepost::bench {

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns false when a folder or file cannot be written. With fewerObjects
// only SHOP ... SHOP34 and PLACE1000 ... PLACE1999 are written (1035
// objects): a smaller store that answers the same queries.
inline bool writeBenchFolders(const QString &root, QString *programFolder, QString *stationFolder,
                              bool fewerObjects = false)
{
    const QString d = root + QStringLiteral("/D"), h = root + QStringLiteral("/H");
    QByteArray objects;
    for (int i = 0; i < 2001; ++i) {
        if (fewerObjects && i >= 35 && i < 1000)
            continue;
        const QByteArray n = i == 0   ? QByteArray("SHOP")
                             : i < 35 ? "SHOP" + QByteArray::number(i)
                                      : "PLACE" + QByteArray::number(i);
        objects += '"' + n + "\",\"Text of " + n + "\",\"52" + QByteArray::number(10 + i % 50)
                   + ".00N\",\"002" + QByteArray::number(10 + i % 50) + ".00W\"\r\n";
    }
    *programFolder = d;
    *stationFolder = h;
    return QDir().mkpath(d) && QDir().mkpath(h)
           && writeFile(d + QStringLiteral("/guidepost.ini"), "CALLSIGN=DL0GP\r\n")
           && writeFile(d + QStringLiteral("/guidepost.obj"), objects)
           && writeFile(
               h + QStringLiteral("/uiview32.ini"),
               "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n")
           && QFile::setPermissions(h + QStringLiteral("/uiview32.ini"),
                                    QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace guidepost::bench
