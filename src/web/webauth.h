#pragma once
// The web console's login: the password hash (salted PBKDF2), sessions held
// by a cookie, the CSRF token of each session, and the slowing down of
// logins after failures.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

namespace guidepost {

// "PBKDF2-SHA256$ITERATIONS$SALT$KEY", salt and key in base64. The
// iterations are the hash's cost, read back from the hash when it is
// verified; tests make hashes of a small cost.
constexpr int webPasswordIterations = 100'000;
QString hashWebPassword(const QString &password, int iterations = webPasswordIterations);
bool verifyWebPassword(const QString &password, const QString &hash);

class WebAuth
{
public:
    static constexpr qint64 sessionIdleSeconds = 12 * 3600;
    // However busy, a session ends this long after its login.
    static constexpr qint64 sessionLifetimeSeconds = 24 * 3600;
    static constexpr int maxSessions = 64;
    // Sources whose failures are remembered; beyond, the quietest go.
    static constexpr int maxSources = 4096;

    explicit WebAuth(QString passwordHash);

    bool hasPassword() const { return !passwordHash_.isEmpty(); }

    struct LoginResult
    {
        bool ok = false;
        int retryAfterSeconds = 0; // > 0: refused without trying, too soon after failures
        QByteArray sessionId;
    };
    // Failures slow down the next attempts from the same source only (an
    // IPv6 address counts by its /64): a stranger cannot lock the owner out.
    LoginResult login(const QString &password, const QString &source = QString());

    // An "Authorization: Basic ..." header whose password is right (any user
    // name), for monitoring tools that cannot keep a cookie. Its failures
    // slow down its source's next tries as logins do, on a count of their
    // own; a header once verified is remembered. retryAfter, when given, is
    // set to the seconds a refused header must wait (0: it was tried).
    bool basicAuthorized(const QByteArray &authorization, const QString &source = QString(),
                         int *retryAfter = nullptr);

    // The session of a cookie value, renewed; false when unknown or ended.
    bool validSession(const QByteArray &sessionId);
    // The same, without renewing it.
    bool sessionAlive(const QByteArray &sessionId) const;
    QByteArray csrfToken(const QByteArray &sessionId) const;
    bool csrfMatches(const QByteArray &sessionId, const QByteArray &token) const;
    void logout(const QByteArray &sessionId);

    // Milliseconds of a clock that never steps back (the system clock may);
    // tests move it instead of waiting.
    std::function<qint64()> clock;

private:
    struct Session
    {
        QByteArray csrf;
        qint64 started = 0;
        qint64 lastUse = 0;
    };
    struct Throttle
    {
        int failures = 0;
        qint64 nextAttempt = 0;
    };
    bool ended(const Session &s, qint64 now) const;
    // 0 when source may try now, else the seconds to wait.
    int waitFor(QHash<QString, Throttle> &throttles, const QString &source, qint64 now) const;
    void failed(QHash<QString, Throttle> &throttles, const QString &source, qint64 now);
    LoginResult tryPassword(const QString &password, QHash<QString, Throttle> &throttles,
                            const QString &source);

    QString passwordHash_;
    QHash<QByteArray, Session> sessions_;
    QSet<QByteArray> verifiedBasic_; // SHA-256 of headers that passed
    QHash<QString, Throttle> loginThrottles_;
    QHash<QString, Throttle> basicThrottles_;
};

} // namespace guidepost
