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

#include <memory>

namespace guidepost {

class WebGuard
{
public:
    static constexpr qsizetype maxBody = 64 * 1024; // a form's JSON
    static constexpr qsizetype maxUpload = 1024 * 1024; // an overlay file
    static const QByteArray cookieName;

    WebGuard(WebAuth &auth, bool publicPages)
        : auth_(auth)
        , publicPages_(publicPages)
    {
    }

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
};

} // namespace guidepost
