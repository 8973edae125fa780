/*
 * Checks the web password for form logins and for HTTP Basic requests, and keeps the sessions that
 * logins open. Both ways go through one check that first looks at the source's waiting time, then
 * verifies the PBKDF2 hash, and records a failure or clears the count. Each way has its own table
 * of failures, so errors in one do not delay the other. Sessions, failures and accepted Basic
 * headers are held in memory, and their times are milliseconds from the replaceable clock.
 */
#include "web/webauth.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace guidepost {

namespace {

constexpr int keyLength = 32;
const QString scheme = QStringLiteral("PBKDF2-SHA256");

// n must be a multiple of 4, as the generator fills whole 32-bit words; a remainder would stay
// uninitialized.
QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(b.data()), n / 4);
    return b;
}

QByteArray derive(const QString &password, const QByteArray &salt, int rounds)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              rounds, keyLength);
}

// Goes through all bytes even after a difference, so the time taken does not tell how many leading
// bytes matched.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

// The result has four fields, scheme$iterations$salt$key. Base64 contains no '$', so
// verifyWebPassword() can split on it. It accepts 1 to 10,000,000 iterations, and a hash made with
// a count outside that range will not verify.
QString hashWebPassword(const QString &password, int iterations)
{
    const QByteArray salt = randomBytes(16);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(scheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, iterations).toBase64()));
}

bool verifyWebPassword(const QString &password, const QString &hash)
{
    const QStringList parts = hash.split(u'$');
    if (parts.size() != 4 || parts.at(0) != scheme)
        return false;
    bool ok = false;
    const int rounds = parts.at(1).toInt(&ok);
    // The upper bound limits how long one check can take, whatever count the stored hash names.
    if (!ok || rounds < 1 || rounds > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || key.size() != keyLength)
        return false;
    return sameBytes(derive(password, salt, rounds), key);
}

namespace {

// The key a source's failures count under: an IPv6 address by its /64, as
// one host usually has the whole of it.
QString throttleKey(const QString &source)
{
    // IPv4 addresses, IPv4-mapped IPv6 ones and text that is no address keep their own key. For
    // other IPv6 addresses the last 8 bytes are cleared, so neighbours in one /64 share a count.
    const QHostAddress a(source);
    if (a.protocol() != QAbstractSocket::IPv6Protocol || a.toIPv4Address())
        return source;
    Q_IPV6ADDR bytes = a.toIPv6Address();
    for (int i = 8; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

} // namespace

WebAuth::WebAuth(QString passwordHash)
    : clock([] {
        // One timer serves all instances and starts at the first call. It measures elapsed time,
        // so setting the system's date does not shorten or stretch waits and sessions.
        static QElapsedTimer since = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return since.elapsed();
    })
    , passwordHash_(std::move(passwordHash))
{
}

int WebAuth::waitFor(QHash<QString, Throttle> &throttles, const QString &source, qint64 now) const
{
    const auto it = throttles.constFind(throttleKey(source));
    if (it == throttles.constEnd() || now >= it->nextAttempt)
        return 0;
    // Rounded up to whole seconds, so that a caller who waits that long is not early: 1500 ms left
    // gives 2499 / 1000 = 2. Zero is kept for "may try now".
    return int(std::max<qint64>(1, (it->nextAttempt - now + 999) / 1000));
}

void WebAuth::failed(QHash<QString, Throttle> &throttles, const QString &source, qint64 now)
{
    const QString key = throttleKey(source);
    // A source already in the table needs no room, so only a new one can push others out. A source
    // forgotten here starts again from its first failure.
    if (!throttles.contains(key) && throttles.size() >= maxSources) {
        // Forget the sources that may try again already; else the one that
        // may try soonest.
        for (auto it = throttles.begin(); it != throttles.end();)
            it = it->nextAttempt <= now ? throttles.erase(it) : std::next(it);
        if (throttles.size() >= maxSources) {
            auto soonest = throttles.begin();
            for (auto it = throttles.begin(); it != throttles.end(); ++it)
                if (it->nextAttempt < soonest->nextAttempt)
                    soonest = it;
            throttles.erase(soonest);
        }
    }
    Throttle &t = throttles[key];
    // 1 s after the first failure, doubling up to a minute.
    ++t.failures;
    // The fourth failure waits 1 << 3 = 8 s; from the seventh on, 1 << 6 = 64 is cut to 60.
    // Limiting the shift to 6 keeps it valid however high the count goes.
    t.nextAttempt = now + 1000 * std::min(60, 1 << std::min(t.failures - 1, 6));
}

WebAuth::LoginResult WebAuth::tryPassword(const QString &password,
                                          QHash<QString, Throttle> &throttles,
                                          const QString &source)
{
    LoginResult r;
    const qint64 now = clock();
    // An attempt made too early is turned away without checking the password, and does not count
    // as another failure.
    if (const int wait = waitFor(throttles, source, now)) {
        r.retryAfterSeconds = wait;
        return r;
    }
    if (!hasPassword() || !verifyWebPassword(password, passwordHash_)) {
        // The clock is read again because deriving the key takes time; the wait runs from the end
        // of the check.
        failed(throttles, source, clock());
        return r;
    }
    throttles.remove(throttleKey(source));
    r.ok = true;
    return r;
}

WebAuth::LoginResult WebAuth::login(const QString &password, const QString &source)
{
    LoginResult r = tryPassword(password, loginThrottles_, source);
    if (!r.ok)
        return r;
    const qint64 now = clock();
    // Drop ended sessions, and the oldest when too many are open.
    for (auto it = sessions_.begin(); it != sessions_.end();)
        it = ended(*it, now) ? sessions_.erase(it) : std::next(it);
    // Runs until there is room for one more. "Oldest" goes by last use, so a session in steady use
    // outlives one opened later but left idle.
    while (sessions_.size() >= maxSessions) {
        auto oldest = sessions_.begin();
        for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        sessions_.erase(oldest);
    }
    r.sessionId = randomBytes(32).toHex();
    sessions_.insert(r.sessionId, {randomBytes(32).toHex(), now, now});
    return r;
}

bool WebAuth::basicAuthorized(const QByteArray &authorization, const QString &source,
                              int *retryAfter)
{
    if (retryAfter)
        *retryAfter = 0;
    if (!hasPassword() || !authorization.startsWith("Basic "))
        return false;
    const QByteArray digest = QCryptographicHash::hash(authorization, QCryptographicHash::Sha256);
    // Browsers send the header with each request; one accepted before skips the slow key
    // derivation and the waiting time. The set holds digests, not the headers with their
    // passwords.
    if (verifiedBasic_.contains(digest))
        return true;
    const QByteArray decoded = QByteArray::fromBase64(authorization.mid(6).trimmed());
    const qsizetype colon = decoded.indexOf(':');
    if (colon < 0)
        return false;
    // The user name is ignored. The first colon ends it, so "user:a:b" gives the password "a:b".
    const LoginResult r = tryPassword(QString::fromUtf8(decoded.mid(colon + 1)), basicThrottles_,
                                      source);
    if (retryAfter)
        *retryAfter = r.retryAfterSeconds;
    if (!r.ok)
        return false;
    // A full set is emptied as a whole; the cost is one more full check for each header still in
    // use.
    if (verifiedBasic_.size() >= maxSessions)
        verifiedBasic_.clear();
    verifiedBasic_.insert(digest);
    return true;
}

// Use renews the idle limit but not the lifetime, which counts from the login.
bool WebAuth::ended(const Session &s, qint64 now) const
{
    return now - s.lastUse > sessionIdleSeconds * 1000
           || now - s.started > sessionLifetimeSeconds * 1000;
}

// Counts as a use: it restarts the idle time, and erases the session if it has ended.
bool WebAuth::validSession(const QByteArray &sessionId)
{
    auto it = sessions_.find(sessionId);
    if (sessionId.isEmpty() || it == sessions_.end())
        return false;
    const qint64 now = clock();
    if (ended(*it, now)) {
        sessions_.erase(it);
        return false;
    }
    it->lastUse = now;
    return true;
}

// Only looks: the idle time is not restarted, so asking this repeatedly does not keep a session
// open.
bool WebAuth::sessionAlive(const QByteArray &sessionId) const
{
    const auto it = sessions_.constFind(sessionId);
    return !sessionId.isEmpty() && it != sessions_.constEnd() && !ended(*it, clock());
}

// An unknown session gives an empty token, which csrfMatches() refuses.
QByteArray WebAuth::csrfToken(const QByteArray &sessionId) const
{
    return sessions_.value(sessionId).csrf;
}

// Does not look at the session's age; validSession() does that.
bool WebAuth::csrfMatches(const QByteArray &sessionId, const QByteArray &token) const
{
    const auto it = sessions_.constFind(sessionId);
    return it != sessions_.constEnd() && !token.isEmpty() && sameBytes(it->csrf, token);
}

void WebAuth::logout(const QByteArray &sessionId)
{
    sessions_.remove(sessionId);
}

} // namespace guidepost
