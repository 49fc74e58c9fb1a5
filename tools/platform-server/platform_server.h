/*
 * Declares the local server, which owns the listening socket, the file table, the fault table and
 * the router, and holds a reference to a ServerState the caller must keep alive longer than the
 * server. listen must succeed before port or baseUrl give a usable value. faults() lets the owner
 * set faults directly, without control requests.
 */
#pragma once

#include "api_support.h"
#include "fault_injector.h"
#include "http_connection.h"

#include <QTcpServer>

// Accepts connections on 127.0.0.1 and answers each request: control requests, injected
// faults, served files under /files/, and the JSON API.
class PlatformServer : public QObject {
    Q_OBJECT
public:
    PlatformServer(ServerState& state, BookFiles files, QObject* parent = nullptr);

    bool listen(quint16 port);
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] QString errorString() const { return m_server.errorString(); }
    [[nodiscard]] FaultInjector& faults() { return m_faults; }

private:
    void dispatch(HttpConnection* connection, const HttpRequest& request);
    HttpResponse produce(const HttpRequest& request, const std::optional<Fault>& fault);
    HttpResponse answer(const HttpRequest& request, const std::optional<Fault>& fault);
    HttpResponse serveFiles(const HttpRequest& request) const;
    HttpResponse control(const HttpRequest& request);
    [[nodiscard]] QString baseUrl() const;

    QTcpServer m_server;
    ServerState& m_state;
    BookFiles m_files;
    FaultInjector m_faults;
    ApiRouter m_router;
};
