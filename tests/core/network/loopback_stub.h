#pragma once

// A tiny HTTP/1.1 peer on 127.0.0.1 for the network tests: it answers each request with what the
// test's handler returns, and can also stay silent, cut a body short, hold an answer until told,
// or never read what is sent to it.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

struct StubRequest {
    QByteArray method;
    QByteArray path;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    [[nodiscard]] QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
    [[nodiscard]] bool hasHeader(const QByteArray& name) const {
        for (const auto& entry : headers) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    }
};

struct StubReply {
    enum class After { close, keepOpen, hold };
    QByteArray raw; // written as is
    After after = After::close;

    // A whole answer with Content-Length and "Connection: close".
    static StubReply status(int code, const QByteArray& body = {},
                            const QByteArray& contentType = "application/json",
                            const QList<std::pair<QByteArray, QByteArray>>& extra = {}) {
        QByteArray raw = "HTTP/1.1 " + QByteArray::number(code) + " Status\r\n";
        if (!contentType.isEmpty()) {
            raw += "Content-Type: " + contentType + "\r\n";
        }
        for (const auto& [name, value] : extra) {
            raw += name + ": " + value + "\r\n";
        }
        raw +=
            "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        raw += body;
        return StubReply{raw, After::close};
    }
    // Announces `announced` bytes, sends only `sent` of them, then closes the connection.
    static StubReply truncated(int code, qint64 announced, qint64 sent) {
        QByteArray raw = "HTTP/1.1 " + QByteArray::number(code) +
                         " Status\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                         QByteArray::number(announced) + "\r\nConnection: close\r\n\r\n";
        raw += QByteArray(sent, 'x');
        return StubReply{raw, After::close};
    }
    // Sends the start of an answer and then nothing more, keeping the connection open.
    static StubReply stall(const QByteArray& start = {}) {
        return StubReply{start, After::keepOpen};
    }
    // Keeps the request until the test releases it with LoopbackStub::release().
    static StubReply hold() { return StubReply{{}, After::hold}; }
    // Closes the connection without a byte of answer.
    static StubReply hangUp() { return StubReply{{}, After::close}; }
};

class LoopbackStub {
public:
    using Handler = std::function<StubReply(const StubRequest&)>;

    explicit LoopbackStub(Handler handler = {})
        : m_handler(std::move(handler)) {
        if (!m_handler) {
            m_handler = [](const StubRequest&) { return StubReply::status(200, "{}"); };
        }
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // From now on the bytes of new connections are left unread (the sender's buffers fill up).
    void setNeverRead(bool on) { m_neverRead = on; }

    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] QString baseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(port());
    }
    [[nodiscard]] const QList<StubRequest>& requests() const { return m_requests; }
    [[nodiscard]] int connectionCount() const { return m_connections; }
    [[nodiscard]] qint64 unreadBytes() const {
        qint64 total = 0;
        for (const auto& socket : m_sockets) {
            if (socket) {
                total += socket->bytesAvailable();
            }
        }
        return total;
    }
    [[nodiscard]] int openConnections() const {
        int open = 0;
        for (const auto& socket : m_sockets) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState) {
                ++open;
            }
        }
        return open;
    }
    [[nodiscard]] int heldCount() const { return static_cast<int>(m_held.size()); }

    // Answers the oldest held request with `reply`.
    void release(const StubReply& reply) {
        if (m_held.empty()) {
            return;
        }
        QPointer<QTcpSocket> socket = m_held.front();
        m_held.erase(m_held.begin());
        if (socket) {
            answer(socket, reply);
        }
    }

private:
    void accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            m_sockets.push_back(socket);
            if (m_neverRead) {
                socket->setReadBufferSize(1);
                continue;
            }
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                parse(socket, *buffer);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void parse(QTcpSocket* socket, QByteArray& buffer) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        StubRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qint64 length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                continue;
            }
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                length = value.toLongLong();
            }
        }
        if (buffer.size() < end + 4 + length) {
            return;
        }
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        m_requests.append(request);
        answer(socket, m_handler(request));
    }

    void answer(QTcpSocket* socket, const StubReply& reply) {
        if (reply.after == StubReply::After::hold) {
            m_held.push_back(socket);
            return;
        }
        if (!reply.raw.isEmpty()) {
            socket->write(reply.raw);
            socket->flush();
        }
        if (reply.after == StubReply::After::close) {
            socket->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    Handler m_handler;
    bool m_neverRead = false;
    int m_connections = 0;
    QList<StubRequest> m_requests;
    std::vector<QPointer<QTcpSocket>> m_sockets;
    std::vector<QPointer<QTcpSocket>> m_held;
};

// A loopback port whose accept queue is full: new connections stay in the TCP handshake, so a
// request to it never gets its connection open.
class UnopenablePort {
public:
    UnopenablePort() {
        m_server.setListenBacklogSize(0);
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        m_server.pauseAccepting();
        m_filler.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        QVERIFY(m_filler.waitForConnected(2000));
    }
    [[nodiscard]] QString baseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

private:
    QTcpServer m_server;
    QTcpSocket m_filler;
};

// A loopback port nobody listens on: connecting is refused at once.
inline QString refusedBaseUrl() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}
