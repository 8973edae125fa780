/*
 * Decides whether a request to the console may go on. refuse checks in a fixed order: the Host
 * name against hosts_, then the login the session cookie names, and for a change also the Origin,
 * the CSRF token and the body size; the first check to fail gives the reply. Sessions and tokens
 * belong to WebAuth, and this class holds only settings. The static helpers let code without a
 * QHttpServerRequest, such as the WebSocket feed, judge a cookie or an origin by the same rules.
 */
#include "web/webguard.h"

#include <QHostInfo>
#include <QNetworkInterface>

namespace guidepost {

using Status = QHttpServerResponder::StatusCode;

const QByteArray WebGuard::cookieName = "gp_session";

QByteArray WebGuard::sessionOfCookie(const QByteArray &cookieHeader)
{
    // Cookie: a=b; c=d
    for (const QByteArray &part : cookieHeader.split(';')) {
        const QByteArray p = part.trimmed();
        // The '=' is part of the prefix, so a cookie whose name merely begins with gp_session does
        // not match; the first match wins.
        if (p.startsWith(cookieName + '='))
            return p.mid(cookieName.size() + 1);
    }
    return {};
}

QByteArray WebGuard::sessionOf(const QHttpServerRequest &request) const
{
    return sessionOfCookie(request.value("cookie"));
}

bool WebGuard::sameOrigin(const QByteArray &origin, const QByteArray &host)
{
    // Ports count, as both values are compared whole; either scheme passes, since the Host header
    // does not tell which one was used.
    return origin.isEmpty() || origin == "http://" + host || origin == "https://" + host;
}

bool WebGuard::knownHost(const QByteArray &host) const
{
    if (hosts_.isEmpty())
        return true;
    QByteArray name = host.trimmed().toLower();
    // host:port, [v6]:port
    if (name.startsWith('[')) {
        // In [::1]:8080 the ']' is at index 4, so three characters from index 1 are taken: ::1.
        name = name.mid(1, name.indexOf(']') - 1);
    } else if (name.count(':') == 1) {
        // Exactly one colon means a port follows; a bare v6 address has more and stays whole.
        name = name.left(name.indexOf(':'));
    }
    return hosts_.contains(name);
}

QSet<QByteArray> WebGuard::localHosts(const QStringList &names)
{
    QSet<QByteArray> out{"localhost"};
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        QHostAddress plain = a;
        // A link-local address prints with its zone, as in fe80::1%eth0; the zone is dropped to
        // leave the plain address for the comparison in knownHost.
        plain.setScopeId(QString());
        out.insert(plain.toString().toLower().toLatin1());
    }
    const QByteArray machine = QHostInfo::localHostName().toLower().toLatin1();
    if (!machine.isEmpty())
        out << machine << machine + ".local" << machine + ".localdomain";
    for (const QString &n : names)
        out.insert(n.trimmed().toLower().toUtf8());
    return out;
}

std::unique_ptr<QHttpServerResponse> WebGuard::refuse(const QHttpServerRequest &request, Kind kind,
                                                      qsizetype limit) const
{
    // Tested before the kind, so open routes are held to it too.
    if (!knownHost(request.value("host")))
        return std::make_unique<QHttpServerResponse>(errorReply(
            Status::MisdirectedRequest,
            QStringLiteral("This console does not answer to that name; add it to [HTTP] HOSTS=")));
    if (kind == Open)
        return nullptr;
    const QByteArray session = sessionOf(request);
    const bool loggedIn = auth_.validSession(session);
    if (kind == Page) {
        if (loggedIn || publicPages_)
            return nullptr;
        return std::make_unique<QHttpServerResponse>(
            errorReply(Status::Unauthorized, QStringLiteral("Log in first")));
    }
    if (!loggedIn)
        return std::make_unique<QHttpServerResponse>(
            errorReply(Status::Unauthorized, QStringLiteral("Log in first: changes need a login")));
    if (!sameOrigin(request.value("origin"), request.value("host")))
        return std::make_unique<QHttpServerResponse>(errorReply(
            Status::Forbidden, QStringLiteral("Changes come only from this console's pages")));
    if (!auth_.csrfMatches(session, request.value("x-csrf-token")))
        return std::make_unique<QHttpServerResponse>(
            errorReply(Status::Forbidden,
                       QStringLiteral("The request has no valid CSRF token; reload the page")));
    if (request.body().size() > limit)
        return std::make_unique<QHttpServerResponse>(
            errorReply(Status::PayloadTooLarge,
                       QStringLiteral("The request is too large (at most %1 bytes)").arg(limit)));
    return nullptr;
}

} // namespace guidepost
