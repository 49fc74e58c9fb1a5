#pragma once

#include "core/network/http_types.h"
#include "core/network/timer_factory.h"

#include <QCoro/QCoroTask>
#include <QNetworkRequest>

#include <chrono>
#include <memory>
#include <optional>

class HttpExchange;

struct HttpClientOptions {
    // Empty: every request gives an absolute address.
    QString baseUrl;
    // Sent with every request unless the request sets the same header itself.
    HttpHeaders defaultHeaders;
    // Opening the connection: from the start of the request until the request is on the wire
    // (TLS handshake done, first bytes written) or, failing a sign of that, the first byte back.
    std::optional<std::chrono::milliseconds> connectTimeout;
    // Longest time without a byte of the answer, counted from the end of the upload.
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // Longest time the request body may stand still while it is being uploaded.
    std::optional<std::chrono::milliseconds> sendTimeout;
    QList<std::shared_ptr<HttpInterceptor>> interceptors;
    QNetworkRequest::RedirectPolicy redirectPolicy = QNetworkRequest::NoLessSafeRedirectPolicy;
    // Null: TimerFactory::system().
    std::shared_ptr<TimerFactory> timers;
};

// Body of an answer delivered piece by piece, for downloads written straight to disk. Status and
// headers are known when the stream is handed out; reading pulls the next piece, and the network
// is not read ahead by more than a small buffer. Keep the stream alive while awaiting next().
class HttpBodyStream {
public:
    explicit HttpBodyStream(std::shared_ptr<HttpExchange> exchange);
    ~HttpBodyStream();
    HttpBodyStream(const HttpBodyStream&) = delete;
    HttpBodyStream& operator=(const HttpBodyStream&) = delete;

    [[nodiscard]] const HttpResponseHead& head() const;
    // The next piece of the body, or nothing once the whole body has arrived. Throws HttpError:
    // receiveTimeout (no byte for the receive time-out while waiting), connectionError (also for
    // a body shorter than its Content-Length), cancelled.
    QCoro::Task<std::optional<QByteArray>> next();
    // Calls sink for every piece until the end, or until sink returns false; true when the
    // whole body was read.
    QCoro::Task<bool> readAll(std::function<bool(const QByteArray& chunk)> sink);
    // Aborts the transfer; a pending or later next() throws a cancelled error.
    void cancel();

private:
    std::shared_ptr<HttpExchange> m_exchange;
};

// One configured HTTP client over its own QNetworkAccessManager. Every answer's body is decoded as
// JSON; a status outside what the request accepts (200-299 by default) is an HttpError of kind
// badResponse carrying the answer.
class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    [[nodiscard]] const HttpClientOptions& options() const;

    QCoro::Task<HttpResponse> send(HttpRequest request);
    QCoro::Task<HttpResponse> get(QString url, std::shared_ptr<CancelToken> cancelToken = {});
    // The body, when given, is sent as JSON.
    QCoro::Task<HttpResponse> post(QString url, std::optional<Json> body = {},
                                   std::shared_ptr<CancelToken> cancelToken = {});
    QCoro::Task<HttpResponse> head(QString url, std::shared_ptr<CancelToken> cancelToken = {});

    // Resolves once status and headers are in, with the body still to be read from the stream.
    // A status the request does not accept is read whole and thrown as badResponse. Unless the
    // request asks otherwise, it is sent with "Accept-Encoding: identity" so that byte ranges and
    // lengths refer to the stored bytes.
    QCoro::Task<std::unique_ptr<HttpBodyStream>> openStream(HttpRequest request);

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

// The four configurations the application uses.
class HttpClients {
public:
    // The API client: base URL, "Accept: application/json", the given interceptor (may be null),
    // connect 20 s, receive 20 s, no send limit, redirects only within the same origin so the
    // bearer token never reaches another host.
    [[nodiscard]] static HttpClientOptions apiOptions(QString baseUrl,
                                                      std::shared_ptr<HttpInterceptor> interceptor);
    // rawHttp: connect 20 s, receive 30 s, send 30 s.
    [[nodiscard]] static HttpClientOptions rawOptions();
    // bookDownloadHttp: connect 20 s, receive 120 s, send 30 s.
    [[nodiscard]] static HttpClientOptions bookDownloadOptions();
    // The reachability probe's own client: 5 s each.
    [[nodiscard]] static HttpClientOptions probeOptions();

    [[nodiscard]] static std::shared_ptr<HttpClient>
    api(QString baseUrl, std::shared_ptr<HttpInterceptor> interceptor,
        std::shared_ptr<TimerFactory> timers = {});
    [[nodiscard]] static std::shared_ptr<HttpClient> raw(std::shared_ptr<TimerFactory> timers = {});
    [[nodiscard]] static std::shared_ptr<HttpClient>
    bookDownload(std::shared_ptr<TimerFactory> timers = {});
    [[nodiscard]] static std::shared_ptr<HttpClient>
    probe(std::shared_ptr<TimerFactory> timers = {});
};
