#pragma once
// Who may use what of the web console: the session a request's cookie
// names, and the refusals of a page without a login (unless the pages are
// public), of a change without a login or its CSRF token, and of a body too
// large. page() and change() wrap a route's handler in them.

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

    // The session id of the request's cookie; empty without one.
    QByteArray sessionOf(const QHttpServerRequest &request) const;
    // Empty when the request may go on; else the refusal to send. A change
    // needs a login whether or not the pages are public.
    std::unique_ptr<QHttpServerResponse> refuse(const QHttpServerRequest &request,
                                                bool change) const;

    // A handler of the request, reached only when the page may be shown.
    template<typename Handler> auto page(Handler handler) const
    {
        return [this, handler](const QHttpServerRequest &r) {
            if (auto refusal = refuse(r, false))
                return std::move(*refusal);
            return handler(r);
        };
    }

    // A handler of the body's JSON object, reached only when the change may
    // be made.
    template<typename Handler> auto change(Handler handler) const
    {
        return [this, handler](const QHttpServerRequest &r) {
            if (auto refusal = refuse(r, true))
                return std::move(*refusal);
            const auto body = jsonBody(r);
            if (!body)
                return errorReply(QHttpServerResponder::StatusCode::BadRequest,
                                  QStringLiteral("The request is not a JSON object"));
            return handler(*body);
        };
    }

private:
    WebAuth &auth_;
    bool publicPages_;
};

} // namespace guidepost
