#pragma once
// The web console's login: the password hash (salted PBKDF2), sessions held
// by a cookie, the CSRF token of each session, and the slowing down of
// logins after failures.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

namespace guidepost {

// "PBKDF2-SHA256$ITERATIONS$SALT$KEY", salt and key in base64.
QString hashWebPassword(const QString &password);
bool verifyWebPassword(const QString &password, const QString &hash);

class WebAuth
{
public:
    static constexpr qint64 sessionIdleSeconds = 12 * 3600;
    static constexpr int maxSessions = 64;

    explicit WebAuth(QString passwordHash);

    bool hasPassword() const { return !passwordHash_.isEmpty(); }

    struct LoginResult
    {
        bool ok = false;
        int retryAfterSeconds = 0; // > 0: refused without trying, too soon after failures
        QByteArray sessionId;
    };
    LoginResult login(const QString &password);

    // An "Authorization: Basic ..." header whose password is right (any user
    // name), for monitoring tools that cannot keep a cookie. Failures count
    // and slow down as logins do; a header once verified is remembered.
    bool basicAuthorized(const QByteArray &authorization);

    // The session of a cookie value, renewed; false when unknown or expired.
    bool validSession(const QByteArray &sessionId);
    QByteArray csrfToken(const QByteArray &sessionId) const;
    bool csrfMatches(const QByteArray &sessionId, const QByteArray &token) const;
    void logout(const QByteArray &sessionId);

    // Tests move the clock instead of waiting.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };

private:
    struct Session
    {
        QByteArray csrf;
        QDateTime lastUse;
    };
    QString passwordHash_;
    QHash<QByteArray, Session> sessions_;
    QSet<QByteArray> verifiedBasic_; // SHA-256 of headers that passed
    int failures_ = 0;
    QDateTime nextAttempt_;
};

} // namespace guidepost
