/*
 * Drives one TCP client through reading, parsing, dispatching and writing. Input collects in
 * m_input, processNext parses at most one request and hands it to the dispatcher, and m_busy holds
 * back the next one until send reaches finishResponse. File bodies go out through pump, which
 * bytesWritten calls again until the file is done, while a BodyLimit can cut a body short and then
 * stall or drop the connection. A refused request switches the connection to draining, where input
 * is discarded until the client pauses and the socket closes.
 */
#include "http_connection.h"

#include <QTimer>

HttpConnection::HttpConnection(QTcpSocket* socket, Dispatcher dispatcher, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_dispatcher(std::move(dispatcher)) {
    // The connection owns the socket from here on and deletes itself once the peer disconnects.
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::pump);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Bytes that arrived before these connections were made raise no new readyRead, so they are
    // handled from the event loop instead.
    if (m_socket->bytesAvailable() > 0) {
        QTimer::singleShot(0, this, &HttpConnection::onReadyRead);
    }
}

bool HttpConnection::peerIsLoopback() const {
    return m_socket->peerAddress().isLoopback();
}

void HttpConnection::abort() {
    // Setting m_stalled first makes any later send return without writing.
    m_stalled = true;
    m_socket->abort();
    deleteLater();
}

void HttpConnection::onReadyRead() {
    m_input += m_socket->readAll();
    if (m_draining) {
        // Each read while draining restarts the 500 ms close timer, so the socket closes only
        // after the client has paused; more than 64 MiB drained aborts the connection instead.
        m_drained += m_input.size();
        m_input.clear();
        if (m_drained > drainLimit) {
            abort();
        } else {
            m_drainTimer->start();
        }
        return;
    }
    if (m_stalled) {
        m_input.clear();
        return;
    }
    // Pipelined input waits while an answer is being written, but not without bound.
    if (m_input.size() > HttpRequestParser::maxHeaderBytes + HttpRequestParser::maxBodyBytes) {
        abort();
        return;
    }
    if (!m_busy) {
        processNext();
    }
}

void HttpConnection::processNext() {
    if (m_busy || m_stalled || m_socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    HttpRequest request;
    switch (m_parser.parse(m_input, request)) {
    case HttpRequestParser::Result::incomplete:
        // The interim 100 Continue goes out once per request, only when the parser already has the
        // head and is waiting for a body the client announced with Expect.
        if (m_parser.wantsContinue() && !m_continueSent) {
            m_continueSent = true;
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        return;
    case HttpRequestParser::Result::error: {
        // After a parse error the rest of the input cannot be framed, so it is discarded,
        // keep-alive is turned off and draining begins; finishResponse then starts the close
        // timer.
        m_busy = true;
        m_keepAlive = false;
        m_head = false;
        m_input.clear();
        m_draining = true;
        send(HttpResponse::json(
            m_parser.errorStatus(),
            Json{{"status", false}, {"message", JsonSupport::str(m_parser.errorMessage())}}));
        return;
    }
    case HttpRequestParser::Result::complete:
        break;
    }
    m_busy = true;
    m_continueSent = false;
    m_keepAlive = request.keepAlive();
    m_head = request.method == "HEAD";
    // m_busy stays set until the dispatcher's send reaches finishResponse, so exactly one answer
    // is expected per dispatched request.
    m_dispatcher(this, request);
}

void HttpConnection::send(HttpResponse response, BodyLimit limit) {
    if (m_stalled) {
        return;
    }
    // A response that asks to close turns keep-alive off for the rest of this connection.
    m_keepAlive = m_keepAlive && !response.closeAfter;
    response.omitBody = response.omitBody || m_head; // HEAD: the head of what GET would answer
    m_after = limit.after;
    // With no limit the budget is -1, which both pump and the in-memory path treat as unlimited.
    m_budget = limit.after == BodyLimit::After::none ? -1 : limit.bytes;
    m_socket->write(response.head(m_keepAlive));
    if (response.omitBody || response.bodyLength() == 0) {
        m_remaining = 0;
        finishResponse();
        return;
    }
    if (!response.filePath.isEmpty()) {
        m_file.setFileName(response.filePath);
        if (!m_file.open(QIODevice::ReadOnly) || !m_file.seek(response.fileOffset)) {
            qWarning("[server] cannot read %s", qPrintable(response.filePath));
            abort();
            return;
        }
        m_remaining = response.fileLength;
        pump();
        return;
    }
    QByteArray body = response.body;
    // A limited in-memory body: with a budget of 100 and a 1000-byte body, 100 bytes are written
    // and m_remaining stays at 1000, so the response never finishes and applyLimit stalls or drops
    // the connection.
    if (m_budget >= 0 && m_budget < body.size()) {
        m_socket->write(body.left(m_budget));
        m_budget = 0;
        m_remaining = body.size();
        applyLimit();
        return;
    }
    m_socket->write(body);
    m_remaining = 0;
    finishResponse();
}

void HttpConnection::pump() {
    if (!m_file.isOpen() || m_stalled) {
        return;
    }
    // At most 256 KiB is left queued in the socket; bytesWritten calls pump again as it drains,
    // and each read is 64 KiB at most, further capped by the budget.
    while (m_remaining > 0 && m_socket->bytesToWrite() < socketHighWater) {
        if (m_budget == 0) {
            applyLimit();
            return;
        }
        qint64 want = qMin(chunkBytes, m_remaining);
        if (m_budget > 0) {
            want = qMin(want, m_budget);
        }
        const QByteArray chunk = m_file.read(want);
        // A file shorter than the announced length cannot complete the promised body, so the
        // connection is dropped.
        if (chunk.isEmpty()) {
            qWarning("[server] file ended early: %s", qPrintable(m_file.fileName()));
            abort();
            return;
        }
        m_socket->write(chunk);
        m_remaining -= chunk.size();
        if (m_budget > 0) {
            m_budget -= chunk.size();
        }
    }
    if (m_remaining == 0) {
        finishResponse();
    } else if (m_budget == 0) {
        applyLimit();
    }
}

void HttpConnection::applyLimit() {
    m_file.close();
    if (m_after == BodyLimit::After::drop) {
        m_stalled = true;
        m_socket->disconnectFromHost(); // written bytes are flushed first
        return;
    }
    // Stall: nothing more is sent on this connection; the client has to give up by itself.
    m_stalled = true;
}

void HttpConnection::finishResponse() {
    m_file.close();
    m_busy = false;
    if (m_draining) {
        drainThenClose();
        return;
    }
    if (!m_keepAlive) {
        m_stalled = true;
        m_socket->disconnectFromHost();
        return;
    }
    // The next request starts from the event loop rather than here, so a dispatcher that answers
    // synchronously does not begin a new request inside this send.
    QTimer::singleShot(0, this, &HttpConnection::processNext);
}

// Closing while the client is still sending (an oversized body, say) would reset the
// connection and could destroy the error answer before the client reads it; so the rest of
// the input is read and dropped until the client pauses.
void HttpConnection::drainThenClose() {
    m_drainTimer = new QTimer(this);
    m_drainTimer->setSingleShot(true);
    m_drainTimer->setInterval(500);
    connect(m_drainTimer, &QTimer::timeout, m_socket, &QTcpSocket::disconnectFromHost);
    m_drainTimer->start();
}
