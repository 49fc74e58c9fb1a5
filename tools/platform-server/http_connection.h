#pragma once

#include "http_request.h"
#include "http_response.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// How much of a body to send before misbehaving on purpose (fault injection).
struct BodyLimit {
    enum class After {
        none,  // send the whole body
        stall, // stop sending but keep the connection open
        drop,  // close the connection
    };
    After after = After::none;
    qint64 bytes = 0;
};

// One client connection: reads requests one at a time (keep-alive, pipelined input is queued),
// hands each to the dispatcher and writes its answer, streaming file bodies in chunks as the
// socket drains.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    using Dispatcher = std::function<void(HttpConnection*, const HttpRequest&)>;

    HttpConnection(QTcpSocket* socket, Dispatcher dispatcher, QObject* parent = nullptr);

    // Answers the request being handled; call exactly once per dispatched request.
    void send(HttpResponse response, BodyLimit limit = {});
    // Drops the connection without answering.
    void abort();
    [[nodiscard]] bool peerIsLoopback() const;

private:
    void onReadyRead();
    void processNext();
    void pump();
    void finishResponse();
    void applyLimit();
    void drainThenClose();

    static constexpr qint64 chunkBytes = qint64{64} * 1024;
    static constexpr qint64 socketHighWater = qint64{256} * 1024;
    static constexpr qint64 drainLimit = qint64{64} * 1024 * 1024;

    QTcpSocket* m_socket;
    Dispatcher m_dispatcher;
    HttpRequestParser m_parser;
    QByteArray m_input;
    bool m_busy = false;
    bool m_stalled = false;
    bool m_continueSent = false;
    bool m_keepAlive = true;
    bool m_head = false;     // the request being answered is a HEAD
    bool m_draining = false; // after a refused request: input is read and dropped until close
    qint64 m_drained = 0;
    QTimer* m_drainTimer = nullptr;

    // The body in flight.
    QFile m_file;
    qint64 m_remaining = 0;
    qint64 m_budget = -1; // body bytes still allowed by a fault; -1 without limit
    BodyLimit::After m_after = BodyLimit::After::none;
};
