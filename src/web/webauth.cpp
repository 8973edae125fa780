#include "web/webauth.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace guidepost {

namespace {

constexpr int iterations = 100'000;
constexpr int keyLength = 32;
const QString scheme = QStringLiteral("PBKDF2-SHA256");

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

QString hashWebPassword(const QString &password)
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
    if (!ok || rounds < 1 || rounds > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || key.size() != keyLength)
        return false;
    return sameBytes(derive(password, salt, rounds), key);
}

WebAuth::WebAuth(QString passwordHash)
    : passwordHash_(std::move(passwordHash))
{
}

WebAuth::LoginResult WebAuth::login(const QString &password)
{
    LoginResult r;
    const QDateTime now = clock();
    if (nextAttempt_.isValid() && now < nextAttempt_) {
        r.retryAfterSeconds = int(std::max<qint64>(1, now.secsTo(nextAttempt_)));
        return r;
    }
    if (!hasPassword() || !verifyWebPassword(password, passwordHash_)) {
        // 1 s after the first failure, doubling up to a minute.
        ++failures_;
        nextAttempt_ = now.addSecs(std::min(60, 1 << std::min(failures_ - 1, 6)));
        return r;
    }
    failures_ = 0;
    nextAttempt_ = {};
    // Drop expired sessions, and the oldest when too many are open.
    for (auto it = sessions_.begin(); it != sessions_.end();)
        it = it->lastUse.secsTo(now) > sessionIdleSeconds ? sessions_.erase(it) : std::next(it);
    while (sessions_.size() >= maxSessions) {
        auto oldest = sessions_.begin();
        for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        sessions_.erase(oldest);
    }
    r.ok = true;
    r.sessionId = randomBytes(32).toHex();
    sessions_.insert(r.sessionId, {randomBytes(32).toHex(), now});
    return r;
}

bool WebAuth::basicAuthorized(const QByteArray &authorization)
{
    if (!hasPassword() || !authorization.startsWith("Basic "))
        return false;
    const QByteArray digest = QCryptographicHash::hash(authorization, QCryptographicHash::Sha256);
    if (verifiedBasic_.contains(digest))
        return true;
    const QByteArray decoded = QByteArray::fromBase64(authorization.mid(6).trimmed());
    const qsizetype colon = decoded.indexOf(':');
    if (colon < 0)
        return false;
    const LoginResult r = login(QString::fromUtf8(decoded.mid(colon + 1)));
    if (!r.ok)
        return false;
    // The session login() opened is not needed: the header is the credential.
    sessions_.remove(r.sessionId);
    if (verifiedBasic_.size() >= maxSessions)
        verifiedBasic_.clear();
    verifiedBasic_.insert(digest);
    return true;
}

bool WebAuth::validSession(const QByteArray &sessionId)
{
    auto it = sessions_.find(sessionId);
    if (sessionId.isEmpty() || it == sessions_.end())
        return false;
    const QDateTime now = clock();
    if (it->lastUse.secsTo(now) > sessionIdleSeconds) {
        sessions_.erase(it);
        return false;
    }
    it->lastUse = now;
    return true;
}

QByteArray WebAuth::csrfToken(const QByteArray &sessionId) const
{
    return sessions_.value(sessionId).csrf;
}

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
