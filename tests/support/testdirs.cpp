/*
 * Builds a throwaway folder tree and points this process's XDG variables into it for as long as
 * the object lives. The constructor saves the old values before it sets its own and the destructor
 * puts them back, so overlapping objects must end in reverse order of creation.
 */
#include "support/testdirs.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace guidepost::test {

TestDirs::TestDirs()
    : oldConfig_(qgetenv("XDG_CONFIG_HOME"))
    , oldData_(qgetenv("XDG_DATA_HOME"))
{
    QDir r(root_.path());
    for (const char *d : {"app", "host", "config", "data"})
        r.mkpath(QString::fromLatin1(d));
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    // In test mode QStandardPaths uses fixed folders of its own and ignores the XDG variables, so
    // the mode must be off for the two lines above to count.
    QStandardPaths::setTestModeEnabled(false);
}

TestDirs::~TestDirs()
{
    qputenv("XDG_CONFIG_HOME", oldConfig_);
    qputenv("XDG_DATA_HOME", oldData_);
}

QString TestDirs::appDir() const
{
    return root_.path() + QStringLiteral("/app");
}
QString TestDirs::hostDir() const
{
    return root_.path() + QStringLiteral("/host/");
}
QProcessEnvironment TestDirs::processEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.remove(QStringLiteral("JOURNAL_STREAM"));
    env.remove(QStringLiteral("STATE_DIRECTORY"));
    return env;
}

QString TestDirs::configHome() const
{
    return root_.path() + QStringLiteral("/config");
}
QString TestDirs::dataHome() const
{
    return root_.path() + QStringLiteral("/data");
}

QByteArray TestDirs::read(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a caller cannot tell a missing file from an
    // empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TestDirs::write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace guidepost::test
