/*
 * Runs a local HTTP server: the constructor fills the router with the API routes and wraps each
 * accepted socket in an HttpConnection whose request callback is dispatch. dispatch logs each
 * request and sends /__control/ paths to control, for loopback peers only. For every other path it
 * takes the fault stored for the method and path, if any, which can abort the connection, delay
 * the answer, or cap the body by a byte count. produce wraps answer so a thrown std::exception
 * becomes a 500. answer lets a fault replace the reply, then serves /files/, answers HEAD, or
 * hands the request to the router. control edits the shared ServerState and the FaultInjector, so
 * settings and faults hold until a reset.
 */
#include "platform_server.h"

#include "server_log.h"
#include "static_files.h"

#include <QRegularExpression>
#include <QTimer>

PlatformServer::PlatformServer(ServerState& state, BookFiles files, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_files(std::move(files)) {
    // All four route groups are registered here, before listen can accept a connection, so every
    // request sees the full route table.
    addAuthRoutes(m_router, m_state);
    addLocationRoutes(m_router, m_state);
    addBookRoutes(m_router, m_state, m_files);
    addProfileRoutes(m_router, m_state);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several sockets, so the loop drains them all; the
        // new HttpConnection is not kept here, and its callback routes every parsed request to
        // dispatch.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            new HttpConnection(
                socket,
                [this](HttpConnection* connection, const HttpRequest& request) {
                    dispatch(connection, request);
                },
                this);
        }
    });
}

bool PlatformServer::listen(quint16 port) {
    // Binding to the loopback interface keeps other machines from connecting at all; with port 0
    // the system picks a free port, which port() then reports.
    return m_server.listen(QHostAddress::LocalHost, port);
}

QString PlatformServer::baseUrl() const {
    // Built from the bound port, so it is only meaningful after listen succeeded; the router gets
    // it to build absolute addresses in its replies.
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void PlatformServer::dispatch(HttpConnection* connection, const HttpRequest& request) {
    serverLog(QStringLiteral("%1 %2").arg(QString::fromLatin1(request.method),
                                          QString::fromUtf8(request.target)));
    // Control paths are checked before faults, so a fault set on a control path can never block
    // the requests that clear it.
    if (request.path.startsWith(QLatin1String("/__control/"))) {
        // Test control changes the server's behaviour: only this machine may use it.
        connection->send(
            connection->peerIsLoopback()
                ? control(request)
                : Api::fail(403,
                            QStringLiteral("Control requests are accepted from loopback only.")));
        return;
    }
    // With no fault set for this method and path, none of the branches below apply and the reply
    // goes out unchanged with a default limit.
    const std::optional<Fault> fault = m_faults.take(request.method, request.path);
    // A close fault drops the connection without sending any response at all.
    if (fault && fault->type == Fault::Type::close) {
        connection->abort();
        return;
    }
    // The default limit sends the whole body; stallAfter and dropAfter carry fault->bytes, the
    // number of body bytes sent before the connection stalls or drops.
    BodyLimit limit;
    if (fault && fault->type == Fault::Type::stallAfter) {
        limit = {BodyLimit::After::stall, fault->bytes};
    } else if (fault && fault->type == Fault::Type::dropAfter) {
        limit = {BodyLimit::After::drop, fault->bytes};
    }
    // The lambda copies request and fault because it runs after dispatch has returned, when the
    // reference argument may no longer be valid; a delay fault leaves limit at its default, so the
    // later send passes none.
    if (fault && fault->type == Fault::Type::delay) {
        // The timer belongs to the connection, so a client that went away cancels it.
        QTimer::singleShot(fault->ms, connection, [this, connection, request, fault] {
            connection->send(produce(request, fault));
        });
        return;
    }
    connection->send(produce(request, fault), limit);
}

// Every reply, delayed or immediate, is built here, so one handler exception cannot end the
// server's event loop.
HttpResponse PlatformServer::produce(const HttpRequest& request,
                                     const std::optional<Fault>& fault) {
    // Whatever a handler trips over, the client gets an answer and the server keeps running.
    try {
        return answer(request, fault);
    } catch (const std::exception& error) {
        // The exception text goes only to the log; the client sees a generic 500 message.
        serverLog(QStringLiteral("handler failed: %1").arg(QString::fromLocal8Bit(error.what())));
        return Api::fail(500, QStringLiteral("Internal server error."));
    }
}

// Faults are checked before /files/ and the router, so a fault set on a file path or API path
// replaces the real reply.
HttpResponse PlatformServer::answer(const HttpRequest& request, const std::optional<Fault>& fault) {
    const auto is = [&fault](Fault::Type type) { return fault && fault->type == type; };
    // An html fault answers 200 with a sign-in page, for clients that expect JSON to cope with
    // markup.
    if (is(Fault::Type::html)) {
        return HttpResponse::raw(
            200,
            "<!DOCTYPE html>\n<html><head><title>Sign in</title></head>"
            "<body><h1>Please sign in</h1><form><input name=\"email\"></form></body></html>\n",
            "text/html; charset=utf-8");
    }
    if (is(Fault::Type::respond)) {
        // A respond fault supplies status, body and content type, and its extra headers are added
        // one by one on top.
        HttpResponse response = HttpResponse::raw(fault->status, fault->body, fault->contentType);
        for (const auto& [name, value] : fault->headers) {
            response.setHeader(name, value);
        }
        return response;
    }
    // statusFalse keeps HTTP 200 but sends the failure body Api::fail builds.
    if (is(Fault::Type::statusFalse)) {
        return Api::fail(200, fault->message);
    }
    if (request.path.startsWith(QLatin1String("/files/"))) {
        return serveFiles(request);
    }
    // HEAD requests under /files/ went to serveFiles above and get the file's headers; any other
    // HEAD gets an empty 200 whatever the path.
    if (request.method == "HEAD") {
        return HttpResponse::empty(200); // the reachability probe: any path answers
    }
    // The variant reaches the router only for a shape fault; otherwise it gets an empty string.
    return m_router.handle(request, m_state, is(Fault::Type::shape) ? fault->variant : QString(),
                           baseUrl());
}

// Only GET and HEAD are served; everything else under /files/ gets 405 before the path is looked
// at.
HttpResponse PlatformServer::serveFiles(const HttpRequest& request) const {
    if (request.method != "GET" && request.method != "HEAD") {
        return Api::fail(405, QStringLiteral("Method not allowed."));
    }
    // Files are found by book id in the table of generated files, never by joining paths.
    static const QRegularExpression pattern(
        QStringLiteral("^/files/(packages|covers)/(\\d{1,9})\\.(zip|png)$"));
    const QRegularExpressionMatch match = pattern.match(request.path);
    if (match.hasMatch()) {
        const bool package = match.captured(1) == QLatin1String("packages");
        // The extension must fit the folder: /files/covers/12.zip matches the pattern but fails
        // here and gets 404.
        if (match.captured(3) == (package ? QLatin1String("zip") : QLatin1String("png"))) {
            const QHash<int, ServedFile>& table = package ? m_files.packages : m_files.covers;
            // toInt drops leading zeros, so /files/packages/007.zip looks up book id 7.
            const auto found = table.constFind(match.captured(2).toInt());
            if (found != table.constEnd()) {
                return serveFile(request, found.value());
            }
        }
    }
    // A bad pattern, a wrong extension and an unknown id all give the same 404.
    return Api::fail(404, QStringLiteral("File not found."));
}

// Only POST is accepted; reset needs no body, while settings and fault need a JSON object.
HttpResponse PlatformServer::control(const HttpRequest& request) {
    if (request.method != "POST") {
        return Api::fail(405, QStringLiteral("Method not allowed."));
    }
    // Reset returns the state to the seed and clears every fault at once.
    if (request.path == QLatin1String("/__control/reset")) {
        m_state.reset();
        m_faults.clear();
        serverLog(QStringLiteral("state reset"));
        return HttpResponse::json(200, Json{{"status", true}, {"message", "Reset."}});
    }
    if (request.path != QLatin1String("/__control/fault") &&
        request.path != QLatin1String("/__control/settings")) {
        return Api::fail(404, QStringLiteral("Not found."));
    }
    // Anything that is not a JSON object, such as an array, gets 400 before any change is made.
    const Json body = JsonSupport::parse(request.body);
    if (!body.is_object()) {
        return Api::fail(400, QStringLiteral("The request body must be a JSON object."));
    }
    if (request.path == QLatin1String("/__control/settings")) {
        // Publishes other settings (a newer version, another link) until the next reset.
        m_state.changeSettings(body);
        serverLog(QStringLiteral("settings changed: %1")
                      .arg(QString::fromUtf8(JsonSupport::dump(m_state.settings()))));
        return HttpResponse::json(200, Json{{"status", true}, {"message", "Settings changed."}});
    }
    // The method is uppercased, so "get" is stored as "GET".
    const QByteArray method = JsonSupport::text(body, "method").toUpper().toLatin1();
    const QString path = JsonSupport::text(body, "path");
    // The path must begin with '/', the form request.path has; otherwise the fault could never
    // match.
    if (method.isEmpty() || !path.startsWith(QLatin1Char('/'))) {
        return Api::fail(422, QStringLiteral("\"method\" and \"path\" are required."));
    }
    // A missing or null "fault" member clears any fault for that method and path.
    if (!body.contains("fault") || body.at("fault").is_null()) {
        m_faults.remove(method, path);
        serverLog(QStringLiteral("fault cleared: %1 %2").arg(QString::fromLatin1(method), path));
        return HttpResponse::json(200, Json{{"status", true}, {"message", "Fault cleared."}});
    }
    QString error;
    // fromJson reports why a fault was rejected through error, which goes back to the client as a
    // 422.
    const std::optional<Fault> fault = Fault::fromJson(body.at("fault"), &error);
    if (!fault) {
        return Api::fail(422, error);
    }
    // Setting a fault for the same method and path again goes through set, after the old one was
    // matched by take or remove by the same key.
    m_faults.set(method, path, *fault);
    serverLog(QStringLiteral("fault set: %1 %2 %3")
                  .arg(QString::fromLatin1(method), path,
                       QString::fromUtf8(JsonSupport::dump(body.at("fault")))));
    return HttpResponse::json(200, Json{{"status", true}, {"message", "Fault set."}});
}
