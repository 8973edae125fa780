#pragma once
// The only way to add a route to the web console. Each kind says who may use
// it and where its handler runs: a page needs a login (or public pages), a
// change needs a login, its CSRF token, a page of the same origin and a
// JSON body within bounds; only a route added with open() is for anyone, so
// a new page cannot be public by mistake. Every GET route answers HEAD.
// Handlers of the station's data run on the station's thread (through the
// gate) and get copies of what the request carried, never the request.

#include "web/webguard.h"
#include "web/webreply.h"
#include "web/webstationgate.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QUrlQuery>

namespace guidepost {

class WebRoutes
{
public:
    using Method = QHttpServerRequest::Method;

    WebRoutes(QHttpServer &server, WebGuard &guard, WebStationGate &station)
        : server_(server)
        , guard_(guard)
        , station_(station)
    {
    }

    WebGuard &guard() const { return guard_; }
    WebStationGate &station() const { return station_; }
    QHttpServer &server() const { return server_; }

    // GET (and HEAD): handler(const QHttpServerRequest &) on the web's thread.
    template<typename Handler> void page(const QString &path, Handler handler)
    {
        server_.route(path, Method::Get | Method::Head,
                      [this, handler](const QHttpServerRequest &r) {
                          if (auto refusal = guard_.refuse(r, WebGuard::Page))
                              return forMethod(r, std::move(*refusal));
                          return forMethod(r, handler(r));
                      });
    }

    // GET (and HEAD): handler(const QUrlQuery &) on the station's thread.
    template<typename Handler> void stationPage(const QString &path, Handler handler)
    {
        page(path, [this, handler](const QHttpServerRequest &r) {
            return onStation([handler, query = r.query()] { return handler(query); });
        });
    }

    // POST of a JSON object: handler(const QJsonObject &) on the station's
    // thread.
    template<typename Handler> void change(const QString &path, Handler handler)
    {
        server_.route(path, Method::Post, [this, handler](const QHttpServerRequest &r) {
            if (auto refusal = guard_.refuse(r, WebGuard::Change, WebGuard::maxBody))
                return std::move(*refusal);
            const auto body = jsonBody(r);
            if (!body)
                return notJson();
            return onStation([handler, body = *body] { return handler(body); });
        });
    }

    // POST of a file: handler(const QByteArray &body, const QUrlQuery &) on
    // the station's thread.
    template<typename Handler> void upload(const QString &path, Handler handler)
    {
        server_.route(path, Method::Post, [this, handler](const QHttpServerRequest &r) {
            if (auto refusal = guard_.refuse(r, WebGuard::Change, WebGuard::maxUpload))
                return std::move(*refusal);
            return onStation(
                [handler, body = r.body(), query = r.query()] { return handler(body, query); });
        });
    }

    // POST that changes only the session: handler(const QHttpServerRequest &)
    // on the web's thread, with the checks of a change.
    template<typename Handler> void sessionChange(const QString &path, Handler handler)
    {
        server_.route(path, Method::Post, [this, handler](const QHttpServerRequest &r) {
            if (auto refusal = guard_.refuse(r, WebGuard::Change, WebGuard::maxBody))
                return std::move(*refusal);
            return handler(r);
        });
    }

    // A route anyone may use, as its handler decides:
    // handler(const QHttpServerRequest &) on the web's thread. A GET route
    // answers HEAD too.
    template<typename Handler> void open(const QString &path, Method method, Handler handler)
    {
        const QHttpServerRequest::Methods methods = method == Method::Get
                                                        ? Method::Get | Method::Head
                                                        : QHttpServerRequest::Methods(method);
        server_.route(path, methods, [this, handler](const QHttpServerRequest &r) {
            if (auto refusal = guard_.refuse(r, WebGuard::Open))
                return forMethod(r, std::move(*refusal));
            return forMethod(r, handler(r));
        });
    }

    // A WebSocket's upgrade: handler(const QHttpServerRequest &,
    // QHttpServerResponder &&) writes a refusal or nothing (then Qt hands the
    // socket over); who may open it is checked when it is taken.
    template<typename Handler> void socket(const QString &path, Handler handler)
    {
        server_.route(path, Method::Get, std::move(handler));
    }

    // handler() on the station's thread; 503 when the station does not take it.
    template<typename Handler> QHttpServerResponse onStation(Handler handler) const
    {
        if (auto r = station_.call(std::move(handler)))
            return std::move(*r);
        return stationBusy();
    }

    // The answer as the request's method wants it: HEAD without the body.
    static QHttpServerResponse forMethod(const QHttpServerRequest &r, QHttpServerResponse &&resp);
    static QHttpServerResponse stationBusy();
    static QHttpServerResponse notJson();

private:
    QHttpServer &server_;
    WebGuard &guard_;
    WebStationGate &station_;
};

} // namespace guidepost
