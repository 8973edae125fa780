#pragma once
// Who may use what of the web console: the session a request's cookie
// names, and the refusals of a page without a login (unless the pages are
// public), of a change without a login or its CSRF token, and of a body too
// large. WebRoutes applies them to each route by its kind.

#include "web/webauth.h"
#include "web/webreply.h"

#include <QByteArray>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSet>
#include <QStringList>

#include <memory>

namespace guidepost {

class WebGuard
{
public:
    static constexpr qsizetype maxBody = 64 * 1024; // a form's JSON
    static constexpr qsizetype maxUpload = 1024 * 1024; // an overlay file
    static const QByteArray cookieName;

    // hosts: the names and addresses (lower case, without the port) a
    // request's Host may name while the pages are public; empty: any.
    WebGuard(WebAuth &auth, bool publicPages, QSet<QByteArray> hosts = {})
        : auth_(auth)
        , publicPages_(publicPages)
        , hosts_(std::move(hosts))
    {
    }

    // Whether a request's Host header names this console. A page of another
    // site that made its name point here (DNS rebinding) sends its own name.
    bool knownHost(const QByteArray &host) const;
    // This machine's names and addresses, and names.
    static QSet<QByteArray> localHosts(const QStringList &names);

    WebAuth &auth() const { return auth_; }
    bool publicPages() const { return publicPages_; }

    enum Kind { Open, Page, Change };

    // The session id of a Cookie header's value; empty without one.
    static QByteArray sessionOfCookie(const QByteArray &cookieHeader);
    QByteArray sessionOf(const QHttpServerRequest &request) const;
    // Whether the request comes from a page of this console: an Origin, when
    // the browser sends one, names the host the request was sent to.
    static bool sameOrigin(const QByteArray &origin, const QByteArray &host);
    // Empty when the request may go on; else the refusal to send. A change
    // needs a login whether or not the pages are public, a body of at most
    // limit bytes and no Origin of another site.
    std::unique_ptr<QHttpServerResponse> refuse(const QHttpServerRequest &request, Kind kind,
                                                qsizetype limit = maxBody) const;

private:
    WebAuth &auth_;
    bool publicPages_;
    QSet<QByteArray> hosts_;
};

} // namespace guidepost
