// The [HTTP] settings, the password hash and the login's sessions.

#include "support/testdirs.h"
#include "web/webauth.h"
#include "web/websettings.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

TEST(WebSettings, ListenAddresses)
{
    struct Case
    {
        const char *text;
        bool ok;
        const char *address;
        quint16 port;
    };
    const Case cases[] = {
        {"127.0.0.1:8073", true, "127.0.0.1", 8073},
        {"localhost:0", true, "127.0.0.1", 0},
        {"[::1]:8080", true, "::1", 8080},
        {"0.0.0.0:80", true, "0.0.0.0", 80},
        {"127.0.0.1", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"example.org:80", false, "", 0},
        {":80", false, "", 0},
    };
    for (const Case &c : cases) {
        QHostAddress a;
        quint16 p = 1;
        QString error;
        EXPECT_EQ(parseListenAddress(QString::fromLatin1(c.text), a, p, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(a, QHostAddress(QString::fromLatin1(c.address))) << c.text;
            EXPECT_EQ(p, c.port) << c.text;
        } else {
            EXPECT_TRUE(error.contains(QLatin1String("ADDRESS:PORT"))) << c.text;
        }
    }
}

TEST(WebSettings, PasswordGoesIntoHttpKeepingTheRestAndOwnerOnly)
{
    TestDirs dirs;
    const QString path = dirs.hostDir() + QStringLiteral("uiview32.ini");
    TestDirs::write(path,
                    "[STATION]\r\nCALLSIGN=G4ABC\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n"
                    "\r\n[HTTP]\r\nLISTEN=127.0.0.1:8073\r\n\r\n[MAP]\r\nFILE=uk.png\r\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    ASSERT_TRUE(storeWebPasswordHash(path, QStringLiteral("H1"), nullptr));
    // Written by the station's settings writer, which completes its own
    // sections as Station Setup does; [HTTP] gets only the password.
    const QByteArray after = TestDirs::read(path);
    EXPECT_TRUE(after.startsWith(
        "[STATION]\r\nCALLSIGN=G4ABC\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n"
        "\r\n[HTTP]\r\nLISTEN=127.0.0.1:8073\r\nPASSWORD=H1\r\n\r\n[MAP]\r\nFILE=uk.png\r\n"))
        << after.toStdString();
    EXPECT_EQ(after.count("[HTTP]"), 1);
    EXPECT_FALSE(after.contains("PUBLIC=")) << "a key at its default is not added";
    EXPECT_EQ(QFile::permissions(path),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    ASSERT_TRUE(storeWebPasswordHash(path, QStringLiteral("H2"), nullptr));
    EXPECT_TRUE(TestDirs::read(path).contains("PASSWORD=H2\r\n"));
    EXPECT_FALSE(TestDirs::read(path).contains("H1"));

    // No [HTTP] yet: the section is added at the end.
    const QString bare = dirs.hostDir() + QStringLiteral("bare.ini");
    TestDirs::write(bare, "[STATION]\r\nCALLSIGN=X\r\n");
    ASSERT_TRUE(storeWebPasswordHash(bare, QStringLiteral("H"), nullptr));
    EXPECT_TRUE(TestDirs::read(bare).endsWith("\r\n[HTTP]\r\nPASSWORD=H\r\n"))
        << TestDirs::read(bare).toStdString();
}

TEST(WebAuth, HashIsSaltedAndVerifies)
{
    const QString a = hashWebPassword(QStringLiteral("correct horse"));
    const QString b = hashWebPassword(QStringLiteral("correct horse"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QLatin1String("PBKDF2-SHA256$")));
    EXPECT_FALSE(a.contains(QLatin1String("correct")));
    EXPECT_TRUE(verifyWebPassword(QStringLiteral("correct horse"), a));
    EXPECT_FALSE(verifyWebPassword(QStringLiteral("correct horsE"), a));
    for (const char *bad :
         {"", "PBKDF2-SHA256$1$$", "MD5$1$AAAA$AAAA", "PBKDF2-SHA256$x$AAAA$AAAA"})
        EXPECT_FALSE(verifyWebPassword(QString(), QString::fromLatin1(bad))) << bad;
}

TEST(WebAuth, FailuresSlowTheNextAttemptsAndSessionsExpire)
{
    WebAuth auth(hashWebPassword(QStringLiteral("pw-12345")));
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'000'000, Qt::UTC);
    auth.clock = [&now] { return now; };

    EXPECT_FALSE(auth.login(QStringLiteral("wrong")).ok);
    // Within a second of the failure even the right password waits.
    const WebAuth::LoginResult early = auth.login(QStringLiteral("pw-12345"));
    EXPECT_FALSE(early.ok);
    EXPECT_GE(early.retryAfterSeconds, 1);
    now = now.addSecs(1);
    EXPECT_FALSE(auth.login(QStringLiteral("wrong")).ok);
    now = now.addSecs(1);
    EXPECT_GT(auth.login(QStringLiteral("pw-12345")).retryAfterSeconds, 0); // 2 s after the second
    now = now.addSecs(1);
    const WebAuth::LoginResult in = auth.login(QStringLiteral("pw-12345"));
    ASSERT_TRUE(in.ok);

    EXPECT_TRUE(auth.validSession(in.sessionId));
    EXPECT_FALSE(auth.validSession("forged"));
    const QByteArray csrf = auth.csrfToken(in.sessionId);
    EXPECT_EQ(csrf.size(), 64);
    EXPECT_TRUE(auth.csrfMatches(in.sessionId, csrf));
    EXPECT_FALSE(auth.csrfMatches(in.sessionId, csrf.left(63) + 'x'));
    EXPECT_FALSE(auth.csrfMatches(in.sessionId, QByteArray()));

    now = now.addSecs(WebAuth::sessionIdleSeconds + 1);
    EXPECT_FALSE(auth.validSession(in.sessionId));
}

TEST(WebAuth, NoPasswordNoLogin)
{
    WebAuth auth{QString()};
    EXPECT_FALSE(auth.hasPassword());
    EXPECT_FALSE(auth.login(QString()).ok);
}
