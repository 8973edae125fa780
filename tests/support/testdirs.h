#pragma once
// A temporary program folder with XDG_CONFIG_HOME and XDG_DATA_HOME pointed
// at empty folders of its own, so no test sees the user's settings.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace guidepost::test {

class TestDirs
{
public:
    TestDirs();
    ~TestDirs();

    QString appDir() const; // the program folder
    QString hostDir() const; // a host folder ending in "/" (not recorded)
    QString configHome() const;
    QString dataHome() const;
    // This process's environment for a program the test starts: the XDG
    // folders above, and no journald or systemd state folder inherited.
    QProcessEnvironment processEnvironment() const;

    // Whole-file helpers; bytes are kept as they are.
    static QByteArray read(const QString &path);
    static void write(const QString &path, const QByteArray &bytes);

private:
    QTemporaryDir root_;
    QByteArray oldConfig_, oldData_;
};

} // namespace guidepost::test
