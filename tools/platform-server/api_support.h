#pragma once

#include "http_request.h"
#include "http_response.h"
#include "json_support.h"
#include "package_builder.h"
#include "server_state.h"

#include <QHash>
#include <QStringList>

#include <functional>

// What a handler gets: the request, its JSON body, the path parameters and, on private
// routes, the signed-in account.
struct ApiContext {
    const HttpRequest& request;
    Json body = Json::object();
    QStringList params; // values of the "{}" segments of the route, in order
    Account* account = nullptr;
    QString token;
    QString shape;   // variant of a "shape" fault for this request, empty normally
    QString baseUrl; // http://127.0.0.1:<port>, for the addresses of served files
};

using ApiHandler = std::function<HttpResponse(ApiContext&)>;

enum class Access {
    open,
    signedIn, // needs "Authorization: Bearer <token>" of a live token, else 401
};

// Route table of the JSON API. Patterns are paths whose "{}" segments match any one segment.
class ApiRouter {
public:
    void add(const QByteArray& method, const QString& pattern, Access access, ApiHandler handler);
    [[nodiscard]] bool matchesPath(const QString& path) const;
    // Answers the request, including the 400/401/404/405 answers of the routing itself.
    HttpResponse handle(const HttpRequest& request, ServerState& state, const QString& shape,
                        const QString& baseUrl) const;

private:
    struct Route {
        QByteArray method;
        QStringList segments;
        Access access;
        ApiHandler handler;
    };
    static bool match(const Route& route, const QString& path, QStringList* params);
    QList<Route> m_routes;
};

// The served files of each book, by book id.
struct BookFiles {
    QHash<int, ServedFile> packages;
    QHash<int, ServedFile> covers;
};

namespace Api {
// {"status": true, "message": ..., "data": ...}; the "bare" shape answers the data alone.
HttpResponse ok(const ApiContext& context, const Json& data, const QString& message = {});
// {"status": false, "message": ...}
HttpResponse fail(int status, const QString& message);

// Validation errors, answered as 422 {"status": false, "message": first error, "errors": {...}}.
class FieldErrors {
public:
    void add(const char* field, const QString& text);
    [[nodiscard]] bool isEmpty() const { return m_errors.empty(); }
    [[nodiscard]] HttpResponse response() const;

private:
    Json m_errors = Json::object();
};

// A text member of the body, trimmed; numbers in their JSON form.
QString field(const Json& body, const char* key);
// A mailed code: a code sent as a JSON number lost its leading zeros, so it is padded back.
QString code(const Json& body, const char* key);
// The user record the client reads after sign-in, registration and profile changes.
Json user(const ServerState& state, const Account& account, const QString& shape = {});
} // namespace Api

void addAuthRoutes(ApiRouter& router, ServerState& state);
void addLocationRoutes(ApiRouter& router, ServerState& state);
void addBookRoutes(ApiRouter& router, ServerState& state, const BookFiles& files);
void addProfileRoutes(ApiRouter& router, ServerState& state);
