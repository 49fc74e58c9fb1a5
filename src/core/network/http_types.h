#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

// Header list that keeps the order and spelling it was given; names compare case-insensitively.
class HttpHeaders {
public:
    using Entry = std::pair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Entry> entries);

    // Replaces every header of that name.
    void set(const QByteArray& name, const QByteArray& value);
    void remove(const QByteArray& name);
    [[nodiscard]] bool contains(const QByteArray& name) const;
    // The first value of that name, or nothing.
    [[nodiscard]] std::optional<QByteArray> value(const QByteArray& name) const;
    // The first value as text, or a null QString when absent.
    [[nodiscard]] QString text(const QByteArray& name) const;
    [[nodiscard]] const QList<Entry>& entries() const { return m_entries; }
    [[nodiscard]] bool isEmpty() const { return m_entries.isEmpty(); }

    bool operator==(const HttpHeaders&) const = default;

private:
    QList<Entry> m_entries;
};

enum class HttpMethod { get, post, head };

// Cancellation handle shared between the caller and its request(s): cancelling aborts a request
// that is still opening as well as a body that is still streaming.
class CancelToken : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void cancel();
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void cancelRequested();

private:
    bool m_cancelled = false;
};

struct HttpRequest {
    HttpMethod method = HttpMethod::get;
    // Relative to the client's base URL (joined as base + path), or an absolute address.
    QString url;
    HttpHeaders headers;
    QByteArray body;
    std::shared_ptr<CancelToken> cancelToken;
    // Which statuses count as an answer; any other status becomes a badResponse error.
    // Empty: 200-299.
    std::function<bool(int status)> validateStatus;

    // Sets the body to the JSON text and the content type to application/json.
    void setJsonBody(const Json& value);
};

struct HttpResponseHead {
    int statusCode = 0;
    HttpHeaders headers;
    // The final address, after redirects.
    QUrl url;

    // The "Content-Length" header when it holds a non-negative integer.
    [[nodiscard]] std::optional<qint64> contentLength() const;
};

struct HttpResponse : HttpResponseHead {
    QByteArray rawBody;
    // The body decoded as JSON; null when it is empty or not JSON (rawBody keeps the text).
    Json data;
};

enum class HttpErrorKind {
    connectionTimeout, // the connection was not open within the connect time-out
    sendTimeout,       // the request body stopped moving for the send time-out
    receiveTimeout,    // no byte of the answer arrived for the receive time-out
    connectionError,   // refused, unresolved, reset, or a body cut short
    badCertificate,    // TLS handshake failed
    cancelled,         // through the CancelToken or by dropping the stream
    badResponse,       // an answer whose status the request does not accept
    unknown,
};

[[nodiscard]] QString httpErrorKindName(HttpErrorKind kind);

class HttpError : public std::runtime_error {
public:
    HttpError(HttpErrorKind kind, QString message, HttpHeaders requestHeaders = {},
              std::optional<HttpResponse> response = {});

    [[nodiscard]] HttpErrorKind kind() const { return m_kind; }
    [[nodiscard]] const QString& message() const { return m_message; }
    // Present when the server answered (status and headers at least), also for transport
    // errors that happened after the answer had begun.
    [[nodiscard]] const std::optional<HttpResponse>& response() const { return m_response; }
    [[nodiscard]] std::optional<int> statusCode() const;
    // Headers of the request as it was sent, after the interceptors.
    [[nodiscard]] const HttpHeaders& requestHeaders() const { return m_requestHeaders; }

private:
    HttpErrorKind m_kind;
    QString m_message;
    HttpHeaders m_requestHeaders;
    std::optional<HttpResponse> m_response;
};

// Hooks of an HttpClient. onRequest may change the request before it is sent; onError sees every
// error before it reaches the caller, who still receives it unchanged.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;
    virtual void onRequest(HttpRequest& request) { Q_UNUSED(request); }
    virtual void onError(const HttpError& error) { Q_UNUSED(error); }
};
