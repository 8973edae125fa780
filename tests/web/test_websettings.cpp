// The [HTTP] settings, the password hash and the login's sessions.

#include "support/testdirs.h"
#include "web/webauth.h"
#include "web/websettings.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {
// The iterations of a hash for the tests of what the login does with it.
constexpr int cheap = 1000;
} // namespace

// Each text is parsed once, and the address is compared in its printed form, so the mapped IPv6
// entry has to come out as a plain IPv4 address and not merely as an equal one.
TEST(WebSettings, ListenAddresses)
{
    // For a refused text the address and port are placeholders which the loop does not look at.
    struct Case
    {
        const char *text;
        bool ok;
        const char *address;
        quint16 port;
    };
    // 65536 is one more than a 16-bit port can hold; cut down to quint16 it would become 0 and
    // pass for a request for a free port. Of the host names only localhost is taken, so
    // example.org is refused even with a good port.
    const Case cases[] = {
        {"127.0.0.1:8073", true, "127.0.0.1", 8073},
        {"localhost:0", true, "127.0.0.1", 0},
        {"[::1]:8080", true, "::1", 8080},
        {"0.0.0.0:80", true, "0.0.0.0", 80},
        {"[::ffff:127.0.0.1]:8080", true, "127.0.0.1", 8080}, // bound as IPv4
        {"127.0.0.1", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"example.org:80", false, "", 0},
        {":80", false, "", 0},
    };
    for (const Case &c : cases) {
        QHostAddress a;
        // Starts at 1 so that the port 0 of "localhost:0" shows that the parser really wrote it.
        quint16 p = 1;
        QString error;
        EXPECT_EQ(parseListenAddress(QString::fromLatin1(c.text), a, p, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(a.toString(), QString::fromLatin1(c.address)) << c.text;
            EXPECT_EQ(p, c.port) << c.text;
        } else {
            // A refusal has to tell the user the expected form, not just return false.
            EXPECT_TRUE(error.contains(QLatin1String("ADDRESS:PORT"))) << c.text;
        }
    }
}

// The password is stored three times: into a section that lacks the key, over an existing one, and
// into a file without the section.
TEST(WebSettings, PasswordGoesIntoHttpKeepingTheRestAndOwnerOnly)
{
    TestDirs dirs;
    const QString path = dirs.hostDir() + QStringLiteral("uiview32.ini");
    TestDirs::write(path,
                    "[STATION]\r\nCALLSIGN=G4ABC\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n"
                    "\r\n[HTTP]\r\nLISTEN=127.0.0.1:8073\r\n\r\n[MAP]\r\nFILE=uk.png\r\n");
    // Readable by others at first, so that the permission check below proves the writer narrows
    // the access and does not just keep what it found.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    ASSERT_TRUE(storeWebPasswordHash(path, QStringLiteral("H1"), nullptr));
    // Written by the station's settings writer, which completes its own
    // sections as Station Setup does; [HTTP] gets only the password.
    const QByteArray after = TestDirs::read(path);
    // Only the beginning is compared, because the writer may add keys of its own further down.
    // PASSWORD has to land after LISTEN but before the blank line that closes the section.
    EXPECT_TRUE(after.startsWith(
        "[STATION]\r\nCALLSIGN=G4ABC\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n"
        "\r\n[HTTP]\r\nLISTEN=127.0.0.1:8073\r\nPASSWORD=H1\r\n\r\n[MAP]\r\nFILE=uk.png\r\n"))
        << after.toStdString();
    EXPECT_EQ(after.count("[HTTP]"), 1);
    EXPECT_FALSE(after.contains("PUBLIC=")) << "a key at its default is not added";
    // Qt reports the User bits for whoever runs the test; as that is the file's owner, they mirror
    // the Owner bits.
    EXPECT_EQ(QFile::permissions(path),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    ASSERT_TRUE(storeWebPasswordHash(path, QStringLiteral("H2"), nullptr));
    EXPECT_TRUE(TestDirs::read(path).contains("PASSWORD=H2\r\n"));
    // The old hash must be gone from the whole file, not just overruled by a later line.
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
    // At its full cost, as the console's password is hashed.
    const QString a = hashWebPassword(QStringLiteral("correct horse"));
    EXPECT_TRUE(a.startsWith(QLatin1String("PBKDF2-SHA256$100000$"))) << a.toStdString();
    EXPECT_TRUE(verifyWebPassword(QStringLiteral("correct horse"), a));
    // The rest at a small cost, which the hash carries.
    const QString b = hashWebPassword(QStringLiteral("correct horse"), cheap);
    const QString c = hashWebPassword(QStringLiteral("correct horse"), cheap);
    // Password and cost are the same, so only the salt can make the two differ.
    EXPECT_NE(b, c);
    EXPECT_TRUE(b.startsWith(QLatin1String("PBKDF2-SHA256$1000$"))) << b.toStdString();
    EXPECT_FALSE(a.contains(QLatin1String("correct")));
    EXPECT_FALSE(b.contains(QLatin1String("correct")));
    EXPECT_TRUE(verifyWebPassword(QStringLiteral("correct horse"), b));
    EXPECT_FALSE(verifyWebPassword(QStringLiteral("correct horsE"), b));
    EXPECT_TRUE(verifyWebPassword(QStringLiteral("correct horse"), c));
    // Broken stored values must be refused, not crash or match: nothing at all, empty last fields,
    // another algorithm, and a count that is no number. The empty password is the one most likely
    // to match an empty field by mistake.
    for (const char *bad :
         {"", "PBKDF2-SHA256$1$$", "MD5$1$AAAA$AAAA", "PBKDF2-SHA256$x$AAAA$AAAA"})
        EXPECT_FALSE(verifyWebPassword(QString(), QString::fromLatin1(bad))) << bad;
}

// The first failure costs a wait of one second and the second one of two. Counted from the start,
// the tries come at 0, 0, 1, 2 and 3 s; the one at 2 s is too early, and the one at 3 s gets in.
TEST(WebAuth, FailuresSlowTheNextAttemptsAndSessionsExpire)
{
    WebAuth auth(hashWebPassword(QStringLiteral("pw-12345"), cheap));
    qint64 now = 1'000'000;
    // The clock counts milliseconds and reads the local variable by reference, so adding to now
    // moves the time without sleeping.
    auth.clock = [&now] { return now; };
    const QString from = QStringLiteral("192.0.2.1");

    EXPECT_FALSE(auth.login(QStringLiteral("wrong"), from).ok);
    // Within a second of the failure even the right password waits.
    const WebAuth::LoginResult early = auth.login(QStringLiteral("pw-12345"), from);
    EXPECT_FALSE(early.ok);
    EXPECT_GE(early.retryAfterSeconds, 1);
    now += 1000;
    EXPECT_FALSE(auth.login(QStringLiteral("wrong"), from).ok);
    now += 1000;
    EXPECT_GT(auth.login(QStringLiteral("pw-12345"), from).retryAfterSeconds, 0); // 2 s after
    now += 1000;
    // The refused try a second ago must not have restarted the wait, or this one would fail as
    // well.
    const WebAuth::LoginResult in = auth.login(QStringLiteral("pw-12345"), from);
    ASSERT_TRUE(in.ok);

    EXPECT_TRUE(auth.validSession(in.sessionId));
    EXPECT_FALSE(auth.validSession("forged"));
    const QByteArray csrf = auth.csrfToken(in.sessionId);
    EXPECT_EQ(csrf.size(), 64);
    EXPECT_TRUE(auth.csrfMatches(in.sessionId, csrf));
    // The length stays 64 and only the last character changes, so a comparison that stops early
    // would be caught.
    EXPECT_FALSE(auth.csrfMatches(in.sessionId, csrf.left(63) + 'x'));
    EXPECT_FALSE(auth.csrfMatches(in.sessionId, QByteArray()));

    now += (WebAuth::sessionIdleSeconds + 1) * 1000;
    EXPECT_FALSE(auth.sessionAlive(in.sessionId));
    EXPECT_FALSE(auth.validSession(in.sessionId));
}

TEST(WebAuth, AStrangersFailuresNeverSlowTheOwner)
{
    WebAuth auth(hashWebPassword(QStringLiteral("pw-12345"), cheap));
    qint64 now = 5'000;
    auth.clock = [&now] { return now; };
    // A stranger keeps trying; the owner, from elsewhere, gets in at once.
    for (int i = 0; i < 10; ++i) {
        // The ten tries span 0.9 s, so the later ones all fall within a second of the first.
        auth.login(QStringLiteral("guess"), QStringLiteral("198.51.100.7"));
        now += 100;
    }
    now += 60'000;
    // Whatever is left of the earlier waits after a minute, this guess leaves one running, and the
    // right password sent at the same instant is held back too.
    EXPECT_FALSE(auth.login(QStringLiteral("guess"), QStringLiteral("198.51.100.7")).ok);
    EXPECT_GT(
        auth.login(QStringLiteral("pw-12345"), QStringLiteral("198.51.100.7")).retryAfterSeconds,
        0);
    EXPECT_TRUE(auth.login(QStringLiteral("pw-12345"), QStringLiteral("192.0.2.1")).ok);
    // An IPv6 host counts by its /64: another address of it waits too.
    auth.login(QStringLiteral("guess"), QStringLiteral("2001:db8:1:2::1"));
    EXPECT_GT(auth.login(QStringLiteral("pw-12345"), QStringLiteral("2001:db8:1:2::99"))
                  .retryAfterSeconds,
              0);
    // The fourth group differs, 3 instead of 2, and it still belongs to the first 64 bits, so this
    // is another host without failures.
    EXPECT_TRUE(auth.login(QStringLiteral("pw-12345"), QStringLiteral("2001:db8:1:3::1")).ok);

    // A stale monitoring password slows only the Basic header's tries.
    const QByteArray stale = "Basic " + QByteArray("prom:old").toBase64();
    const QByteArray right = "Basic " + QByteArray("prom:pw-12345").toBase64();
    int wait = 0;
    EXPECT_FALSE(auth.basicAuthorized(stale, QStringLiteral("192.0.2.1"), &wait));
    // A wrong password that was really checked reports no wait. The next header comes too soon and
    // is refused although it is right, which is what a wait above 0 tells the caller.
    EXPECT_EQ(wait, 0);
    EXPECT_FALSE(auth.basicAuthorized(right, QStringLiteral("192.0.2.1"), &wait));
    EXPECT_GT(wait, 0);
    EXPECT_TRUE(auth.login(QStringLiteral("pw-12345"), QStringLiteral("192.0.2.1")).ok);
}

TEST(WebAuth, ABusySessionStillEndsAtItsLifetime)
{
    WebAuth auth(hashWebPassword(QStringLiteral("pw-12345"), cheap));
    qint64 now = 0;
    auth.clock = [&now] { return now; };
    const QByteArray id = auth.login(QStringLiteral("pw-12345")).sessionId;
    // Status refreshes every few seconds: the idle limit never comes.
    while (now < (WebAuth::sessionLifetimeSeconds - 60) * 1000) {
        // Each check counts as use, so the idle limit must not be shorter than this one-hour step.
        // If the lifetime is a whole number of hours, the last check falls exactly on its end and
        // must still pass.
        now += 3600 * 1000;
        ASSERT_TRUE(auth.validSession(id)) << now;
    }
    // Set from the login at 0, not added to the last step. The last use is then at most 61 s old,
    // so only the lifetime can end the session.
    now = (WebAuth::sessionLifetimeSeconds + 1) * 1000;
    EXPECT_FALSE(auth.validSession(id));
}

// Without a stored hash an empty password must not count as a match.
TEST(WebAuth, NoPasswordNoLogin)
{
    WebAuth auth{QString()};
    EXPECT_FALSE(auth.hasPassword());
    EXPECT_FALSE(auth.login(QString()).ok);
}
