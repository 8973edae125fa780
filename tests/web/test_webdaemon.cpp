// guidepostd as an operator runs it: the password set from standard input,
// the console on loopback, and an open address refused without a password.

#include "support/testdirs.h"
#include "web/webauth.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// GP_BINARY_DIR is pasted in as a string literal at compile time, so the tests need the daemon
// built at exactly this place.
const QString daemonPath = QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd");

QProcessEnvironment environmentFor(const TestDirs &dirs)
{
    QProcessEnvironment env = dirs.processEnvironment();
    // Qt reads this variable to filter log output, so a rule inherited from the caller's shell
    // could hide the lines runUntil waits for.
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    return env;
}

QStringList dirArgs(const TestDirs &dirs)
{
    return {QStringLiteral("--dir"), dirs.appDir(), QStringLiteral("--host-dir"), dirs.hostDir()};
}

// Runs guidepostd until its log holds what, then SIGTERM; returns the log.
QString runUntil(const TestDirs &dirs, const QStringList &extra, const char *what)
{
    QProcess p;
    p.setProcessEnvironment(environmentFor(dirs));
    p.start(daemonPath, dirArgs(dirs) + extra);
    if (!p.waitForStarted(10000))
        return {};
    QByteArray err;
    // At most 100 waits of up to 100 ms, so about 10 seconds. Everything read is kept in one
    // array, so a text split over two reads is still found. If it never comes, the log so far is
    // returned and the caller's checks fail on it.
    for (int i = 0; i < 100 && !err.contains(what); ++i) {
        p.waitForReadyRead(100);
        err += p.readAllStandardError();
    }
    ::kill(p.processId(), SIGTERM);
    p.waitForFinished(10000);
    // Picks up what came after the last read, such as the rest of a line whose beginning ended the
    // loop.
    err += p.readAllStandardError();
    return QString::fromUtf8(err);
}

// guidepostd --set-web-password with input on its standard input; the exit code.
int setPassword(const TestDirs &dirs, const QByteArray &input)
{
    QProcess p;
    p.setProcessEnvironment(environmentFor(dirs));
    p.start(daemonPath, dirArgs(dirs) << QStringLiteral("--set-web-password"));
    if (!p.waitForStarted(10000))
        return -1;
    p.write(input);
    // Closing the channel gives the daemon its end of input; a reader waiting for more would
    // otherwise run into the 20 second limit and give -1.
    p.closeWriteChannel();
    if (!p.waitForFinished(20000))
        return -1;
    return p.exitCode();
}

} // namespace

TEST(WebDaemon, PasswordFromStdinIsStoredHashedAndOwnerOnly)
{
    TestDirs dirs;
    ASSERT_EQ(setPassword(dirs, "a good password\n"), 0);

    const QString ini = dirs.hostDir() + QStringLiteral("uiview32.ini");
    const QByteArray text = TestDirs::read(ini);
    EXPECT_TRUE(text.contains("[STATION]"));
    EXPECT_FALSE(text.contains("a good password"));
    // The capture keeps the scheme name and stops before a carriage return, so verifyWebPassword
    // gets the stored value without the line end.
    const QRegularExpression hash(QStringLiteral("PASSWORD=(PBKDF2-SHA256\\$[^\\r\\n]+)"));
    const auto m = hash.match(QString::fromLatin1(text));
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    EXPECT_TRUE(verifyWebPassword(QStringLiteral("a good password"), m.captured(1)));
    // The mask leaves out the owner's bits; an empty set means neither group nor others can read
    // or write.
    EXPECT_EQ(QFile::permissions(ini)
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    // Too short: refused, nothing changed.
    EXPECT_EQ(setPassword(dirs, "short\n"), 1);
    EXPECT_EQ(TestDirs::read(ini), text);
}

TEST(WebDaemon, OpenAddressWithoutPasswordIsRefusedAndThePointRunsOn)
{
    TestDirs dirs;
    // Port 0 lets the system choose a free port. The awaited text is the start of an APRS object
    // report: a semicolon, the nine-character name and an asterisk for a live object.
    const QString log = runUntil(dirs, {QStringLiteral("--http"), QStringLiteral("0.0.0.0:0")},
                                 ";GUIDEPOST*");
    EXPECT_TRUE(log.contains(QLatin1String("does not listen on 0.0.0.0"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String(";GUIDEPOST*"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("Web console on")));

    const QString bad = runUntil(dirs, {QStringLiteral("--http"), QStringLiteral("nowhere")},
                                 ";GUIDEPOST*");
    EXPECT_TRUE(bad.contains(QLatin1String("The web console is off"))) << bad.toStdString();

    // Here the console's own line is awaited. The check below stops at the colon because the port
    // differs from run to run.
    const QString loopback = runUntil(
        dirs, {QStringLiteral("--http"), QStringLiteral("127.0.0.1:0")}, "Web console on");
    EXPECT_TRUE(loopback.contains(QLatin1String("Web console on http://127.0.0.1:")))
        << loopback.toStdString();
}
