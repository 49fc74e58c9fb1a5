/*
 * Implements the HTTP value types: a header list with case-insensitive names, a cancel signal that
 * fires once, JSON body setup, Content-Length parsing, names for error kinds, and the HttpError
 * exception. Header lookups scan the list from the front, so the first entry with a matching name
 * wins. set() removes and then appends, so a replaced header moves to the end of the order.
 */
#include "core/network/http_types.h"

HttpHeaders::HttpHeaders(std::initializer_list<Entry> entries) {
    for (const auto& [name, value] : entries) {
        m_entries.append({name, value});
    }
}

void HttpHeaders::set(const QByteArray& name, const QByteArray& value) {
    // Every entry with this name is dropped whatever its case, then the new one is appended in the
    // caller's spelling. For example, [content-type: a, Accept: b] after set("Content-Type", "c")
    // becomes [Accept: b, Content-Type: c].
    remove(name);
    m_entries.append({name, value});
}

void HttpHeaders::remove(const QByteArray& name) {
    m_entries.removeIf(
        [&](const Entry& e) { return e.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool HttpHeaders::contains(const QByteArray& name) const {
    return value(name).has_value();
}

std::optional<QByteArray> HttpHeaders::value(const QByteArray& name) const {
    for (const auto& [key, val] : m_entries) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return val;
        }
    }
    return std::nullopt;
}

QString HttpHeaders::text(const QByteArray& name) const {
    const auto found = value(name);
    // Header bytes are read as Latin-1; an absent header gives a null QString.
    return found ? QString::fromLatin1(*found) : QString();
}

void CancelToken::cancel() {
    // Later calls change nothing and emit nothing, so listeners see cancelRequested at most once.
    if (m_cancelled) {
        return;
    }
    m_cancelled = true;
    Q_EMIT cancelRequested();
}

void HttpRequest::setJsonBody(const Json& value) {
    body = QByteArray::fromStdString(value.dump());
    headers.set("Content-Type", "application/json");
}

std::optional<qint64> HttpResponseHead::contentLength() const {
    const auto raw = headers.value("Content-Length");
    if (!raw) {
        return std::nullopt;
    }
    bool ok = false;
    // Whitespace around the number is allowed: " 42 " gives 42, while "-1" or "12abc" give
    // nothing.
    const qint64 length = raw->trimmed().toLongLong(&ok);
    if (!ok || length < 0) {
        return std::nullopt;
    }
    return length;
}

QString httpErrorKindName(HttpErrorKind kind) {
    switch (kind) {
    case HttpErrorKind::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpErrorKind::sendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpErrorKind::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpErrorKind::connectionError:
        return QStringLiteral("connectionError");
    case HttpErrorKind::badCertificate:
        return QStringLiteral("badCertificate");
    case HttpErrorKind::cancelled:
        return QStringLiteral("cancelled");
    case HttpErrorKind::badResponse:
        return QStringLiteral("badResponse");
    case HttpErrorKind::unknown:
        // Falls through to the return after the switch, which also covers values outside the enum.
        break;
    }
    return QStringLiteral("unknown");
}

HttpError::HttpError(HttpErrorKind kind, QString message, HttpHeaders requestHeaders,
                     std::optional<HttpResponse> response)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(std::move(message))
    , m_requestHeaders(std::move(requestHeaders))
    , m_response(std::move(response)) {}

std::optional<int> HttpError::statusCode() const {
    if (m_response) {
        return m_response->statusCode;
    }
    return std::nullopt;
}
