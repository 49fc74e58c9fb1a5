/*
 * Parses HTTP/1.x requests out of a growing byte buffer and gives access to their headers. parse
 * returns incomplete until the head and a Content-Length body are both in the buffer, then removes
 * exactly those bytes so pipelined input stays for the next call. On error it records a status and
 * message and leaves the buffer as it is. Header names are stored lower-case, which header and
 * hasHeader rely on.
 */
#include "http_request.h"

#include <QUrl>

QByteArray HttpRequest::header(const QByteArray& lowerName) const {
    // The first header with that name wins; an absent one gives an empty array.
    for (const auto& [name, value] : headers) {
        if (name == lowerName) {
            return value;
        }
    }
    return {};
}

bool HttpRequest::hasHeader(const QByteArray& lowerName) const {
    for (const auto& entry : headers) {
        if (entry.first == lowerName) {
            return true;
        }
    }
    return false;
}

bool HttpRequest::keepAlive() const {
    const QByteArray connection = header("connection").toLower();
    // The value is lower-cased first, so "Keep-Alive" counts; HTTP/1.0 stays open only on an
    // explicit keep-alive, later versions stay open unless close is named.
    if (version == "HTTP/1.0") {
        return connection.contains("keep-alive");
    }
    return !connection.contains("close");
}

HttpRequestParser::Result HttpRequestParser::fail(int status, const QString& message) {
    m_errorStatus = status;
    m_errorMessage = message;
    return Result::error;
}

HttpRequestParser::Result HttpRequestParser::parse(QByteArray& buffer, HttpRequest& out) {
    // The flag is reset on each call, so it is true only while this request's body is still
    // missing.
    m_wantsContinue = false;
    // Stray line breaks between keep-alive requests are allowed before a request line.
    while (buffer.startsWith("\r\n")) {
        buffer.remove(0, 2);
    }
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // Without the blank line yet, a buffer already past the header limit can never yield a
        // valid head.
        if (buffer.size() > maxHeaderBytes) {
            return fail(431, QStringLiteral("Request headers are too large."));
        }
        return Result::incomplete;
    }
    if (headEnd > maxHeaderBytes) {
        return fail(431, QStringLiteral("Request headers are too large."));
    }

    // Splitting on LF and trimming each line also strips the CR of CRLF line endings.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0].isEmpty() || !requestLine[1].startsWith('/') ||
        !requestLine[2].startsWith("HTTP/1.")) {
        return fail(400, QStringLiteral("Malformed request line."));
    }
    HttpRequest request;
    request.method = requestLine[0].toUpper();
    request.target = requestLine[1];
    request.version = requestLine[2];
    const qsizetype queryAt = request.target.indexOf('?');
    // The path is the target before '?', percent-decoded: "/a%20b?x=1" gives "/a b".
    request.path = QUrl::fromPercentEncoding(
        request.target.left(queryAt < 0 ? request.target.size() : queryAt));

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            return fail(400, QStringLiteral("Malformed header line."));
        }
        request.headers.append(
            {line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }

    // Only Content-Length framing is read; a request without it has an empty body.
    if (request.hasHeader("transfer-encoding")) {
        return fail(400, QStringLiteral("Chunked request bodies are not supported."));
    }
    qint64 length = 0;
    if (request.hasHeader("content-length")) {
        bool ok = false;
        length = request.header("content-length").toLongLong(&ok);
        if (!ok || length < 0) {
            return fail(400, QStringLiteral("Invalid Content-Length."));
        }
    }
    if (length > maxBodyBytes) {
        return fail(413, QStringLiteral("The request body is too large."));
    }
    const qsizetype bodyStart = headEnd + 4;
    // The head is parsed again on every call until the whole body has arrived.
    if (buffer.size() - bodyStart < length) {
        m_wantsContinue = request.header("expect").toLower() == "100-continue";
        return Result::incomplete;
    }
    request.body = buffer.mid(bodyStart, length);
    buffer.remove(0, bodyStart + length);
    out = std::move(request);
    return Result::complete;
}
