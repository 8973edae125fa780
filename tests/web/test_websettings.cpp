// The [HTTP] settings, the password hash and the login's sessions.

#include "web/webauth.h"
#include "web/websettings.h"
#include "support/testdirs.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

TEST(WebSettings, ListenAddresses)
{
    struct Case { const char *text; bool ok; const char *address; quint16 port; };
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

TEST(WebSettings, ReadsOnlyTheHttpSection)
{
    TestDirs dirs;
    const QString path = dirs.hostDir() + QStringLiteral("uiview32.ini");
    TestDirs::write(path, "[STATION]\r\nCALLSIGN=G4ABC\r\nLISTEN=1.2.3.4:1\r\n\r\n[HTTP]\r\n"
                          "  LISTEN = 127.0.0.1:9000\r\nPUBLIC=true\r\nHISTORY_DAYS=7\r\n[OTHER]\r\n"
                          "PASSWORD=nope\r\n");
    WebSettings s;
    ASSERT_TRUE(loadWebSettings(path, s, nullptr));
    EXPECT_EQ(s.listen, QStringLiteral("127.0.0.1:9000"));
    EXPECT_TRUE(s.publicPages);
    EXPECT_EQ(s.historyDays, 7);
    EXPECT_TRUE(s.passwordHash.isEmpty());

    WebSettings missing;
    EXPECT_TRUE(loadWebSettings(dirs.hostDir() + QStringLiteral("none.ini"), missing, nullptr));
    EXPECT_TRUE(missing.listen.isEmpty());
    EXPECT_EQ(missing.historyDays, 30);
}

TEST(WebSettings, PasswordGoesIntoHttpKeepingTheRestAndOwnerOnly)
{
    TestDirs dirs;
    const QString path = dirs.hostDir() + QStringLiteral("uiview32.ini");
    TestDirs::write(path, "[STATION]\r\nCALLSIGN=G4ABC\r\n\r\n[HTTP]\r\nLISTEN=127.0.0.1:8073\r\n\r\n"
                          "[MAP]\r\nFILE=uk.png\r\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    ASSERT_TRUE(storeWebPasswordHash(path, QStringLiteral("H1"), nullptr));
    EXPECT_EQ(TestDirs::read(path),
              QByteArray("[STATION]\r\nCALLSIGN=G4ABC\r\n\r\n[HTTP]\r\nLISTEN=127.0.0.1:8073\r\n"
                         "PASSWORD=H1\r\n\r\n[MAP]\r\nFILE=uk.png\r\n"));
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    ASSERT_TRUE(storeWebPasswordHash(path, QStringLiteral("H2"), nullptr));
    EXPECT_TRUE(TestDirs::read(path).contains("PASSWORD=H2\r\n"));
    EXPECT_FALSE(TestDirs::read(path).contains("H1"));

    // No [HTTP] yet: the section is added at the end.
    EXPECT_EQ(setIniKey("[STATION]\nCALLSIGN=X\n", QStringLiteral("HTTP"), QStringLiteral("PASSWORD"),
                        QStringLiteral("H")),
              QByteArray("[STATION]\nCALLSIGN=X\n\n[HTTP]\nPASSWORD=H\n"));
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
    for (const char *bad : {"", "PBKDF2-SHA256$1$$", "MD5$1$AAAA$AAAA", "PBKDF2-SHA256$x$AAAA$AAAA"})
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
