/*
 * Implements HttpClient over QNetworkAccessManager. Shared::prepare turns each request into an
 * HttpExchange: it fills in default headers, runs the interceptors and joins the URL. The exchange
 * starts the QNetworkReply, guards the connect, send and receive phases with three timers,
 * collects the head and body, and records one outcome as an optional HttpError. A coroutine waits
 * on an exchange through suspend, which stores a single handle and the condition it needs; wake
 * resumes it once satisfied() holds. In buffered mode the exchange reads the whole body itself; in
 * streamed mode the body stays in the reply until HttpBodyStream pulls it out in chunks.
 */
#include "core/network/http_client.h"

#include "core/network/http_exchange_p.h"

#include <QNetworkAccessManager>

using namespace std::chrono_literals;

namespace {

// How much of an answer a stream lets the network read ahead of its reader.
constexpr qint64 streamReadBuffer = qint64{256} * 1024;
// The largest piece takeChunk hands out per call.
constexpr qint64 streamChunk = qint64{64} * 1024;
// An error answer to a streamed request is kept only up to this size.
constexpr qsizetype errorBodyLimit = qsizetype{1024} * 1024;

// Qt turns an error status into a NetworkError of its own; those are answers, not transport
// failures. So is a redirect the client would not (or could not) follow.
bool isStatusDerived(QNetworkReply::NetworkError error, int status) {
    // Status 0 means no HTTP answer was parsed, so any error at all is a transport failure.
    if (status == 0) {
        return false;
    }
    // Errors in these ranges, and ProtocolInvalidOperationError, are ones Qt derives from an HTTP
    // error status rather than from the transport.
    const int code = static_cast<int>(error);
    if ((code >= 201 && code <= 299) || (code >= 401 && code <= 499) ||
        error == QNetworkReply::ProtocolInvalidOperationError) {
        return true;
    }
    return status >= 300 && status <= 399 &&
           (error == QNetworkReply::ProtocolUnknownError ||
            error == QNetworkReply::InsecureRedirectError ||
            error == QNetworkReply::TooManyRedirectsError);
}

QString joinUrl(const QString& base, const QString& path) {
    if (base.isEmpty() || QUrl(path).isRelative() == false) {
        return path;
    }
    if (path.isEmpty()) {
        return base;
    }
    QString left = base;
    while (left.endsWith(QLatin1Char('/'))) {
        left.chop(1);
    }
    return path.startsWith(QLatin1Char('/')) ? left + path : left + QLatin1Char('/') + path;
}

} // namespace

// ---- HttpExchange ------------------------------------------------------------------------------

HttpExchange::HttpExchange(std::shared_ptr<QNetworkAccessManager> manager,
                           std::shared_ptr<const HttpClientOptions> options, HttpRequest request,
                           QUrl url, Mode mode)
    : m_manager(std::move(manager))
    , m_options(std::move(options))
    , m_request(std::move(request))
    , m_url(std::move(url))
    , m_mode(mode) {
    auto& timers = m_options->timers ? *m_options->timers : *TimerFactory::system();
    // There is one timer per phase, so each phase can be stopped without affecting the others.
    m_connectTimer = timers.createTimer();
    m_sendTimer = timers.createTimer();
    m_receiveTimer = timers.createTimer();
}

HttpExchange::~HttpExchange() = default;

// Deleter for the shared_ptr made in prepare. Timers are stopped first so that no callback reaches
// a dying exchange. Signals are disconnected before abort so that the finished signal abort emits
// does not re-enter onFinished. The reply and the exchange are freed with deleteLater, on the
// event loop.
void HttpExchange::release(HttpExchange* exchange) {
    exchange->m_connectTimer->stop();
    exchange->m_sendTimer->stop();
    exchange->m_receiveTimer->stop();
    if (exchange->m_request.cancelToken) {
        QObject::disconnect(exchange->m_request.cancelToken.get(), nullptr, exchange, nullptr);
    }
    if (exchange->m_reply) {
        QObject::disconnect(exchange->m_reply, nullptr, exchange, nullptr);
        if (!exchange->m_finished) {
            exchange->m_reply->abort();
        }
        exchange->m_reply->deleteLater();
    }
    exchange->deleteLater();
}

void HttpExchange::start() {
    if (m_request.cancelToken) {
        // A token that is already cancelled fails the exchange at once, with no reply created.
        // m_finished is set so that waits for the head or the end resolve immediately.
        if (m_request.cancelToken->isCancelled()) {
            m_finished = true;
            m_error = HttpError(HttpErrorKind::cancelled, QStringLiteral("Request cancelled"),
                                m_request.headers);
            return;
        }
        connect(m_request.cancelToken.get(), &CancelToken::cancelRequested, this,
                &HttpExchange::cancel);
    }
    // An unusable address also ends the exchange with no reply, so abortWith and drain later find
    // nothing to abort.
    if (!m_url.isValid() || m_url.scheme().isEmpty()) {
        m_finished = true;
        m_error =
            HttpError(HttpErrorKind::unknown,
                      QStringLiteral("Invalid address: ") + m_url.toString(), m_request.headers);
        return;
    }

    QNetworkRequest request(m_url);
    for (const auto& [name, value] : m_request.headers.entries()) {
        request.setRawHeader(name, value);
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, m_options->redirectPolicy);

    switch (m_request.method) {
    case HttpMethod::get:
        m_reply = m_manager->get(request);
        break;
    case HttpMethod::head:
        m_reply = m_manager->head(request);
        break;
    case HttpMethod::post:
        // The body is never sent without a Content-Type; the request's own value wins when it has
        // one.
        if (!m_request.headers.contains("Content-Type")) {
            request.setRawHeader("Content-Type", "application/octet-stream");
        }
        m_reply = m_manager->post(request, m_request.body);
        break;
    }
    // Qt stops reading the socket once this much is unread, so a slow stream reader holds back the
    // network instead of letting memory grow.
    if (m_mode == Mode::streamed) {
        m_reply->setReadBufferSize(streamReadBuffer);
    }

    // The connection counts as open once the request is on the wire: the TLS handshake finished,
    // the request was written, the body started to move, or the answer began.
    connect(m_reply, &QNetworkReply::encrypted, this, &HttpExchange::onConnectionOpen);
    connect(m_reply, &QNetworkReply::requestSent, this, &HttpExchange::onConnectionOpen);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &HttpExchange::onUploadProgress);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpExchange::onAnswerBegins);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpExchange::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpExchange::onFinished);

    // With no connect limit set, no timer runs and the phase may take as long as Qt allows.
    if (m_options->connectTimeout) {
        const auto limit = *m_options->connectTimeout;
        m_connectTimer->start(limit, [this, limit] {
            abortWith(
                HttpErrorKind::connectionTimeout,
                QStringLiteral("The connection was not open within %1 ms").arg(limit.count()));
        });
    }
}

// A request's validateStatus replaces the default 200–299 check entirely.
bool HttpExchange::acceptsStatus(int status) const {
    if (m_request.validateStatus) {
        return m_request.validateStatus(status);
    }
    return status >= 200 && status <= 299;
}

// True only for a POST with a non-empty body, until the body was fully sent or the answer began.
bool HttpExchange::uploading() const {
    return m_request.method == HttpMethod::post && !m_request.body.isEmpty() && !m_uploadDone;
}

// Only the first sign of an open connection counts. It stops the connect timer and starts the send
// timer only while body bytes remain. The receive timer then decides for itself, and it stays off
// while uploading.
void HttpExchange::onConnectionOpen() {
    if (m_connected || m_finished) {
        return;
    }
    m_connected = true;
    m_connectTimer->stop();
    if (uploading() && m_options->sendTimeout) {
        const auto limit = *m_options->sendTimeout;
        m_sendTimer->start(limit, [this, limit] {
            abortWith(HttpErrorKind::sendTimeout,
                      QStringLiteral("The request body did not move for %1 ms").arg(limit.count()));
        });
    }
    refreshReceiveTimer(true);
}

// Progress with nothing sent does not count as activity. Qt reports a total of -1 when it is
// unknown. Example: total 1000 and sent 400 restarts the stall timer; sent 1000 ends the upload,
// stops the send timer and starts the receive wait.
void HttpExchange::onUploadProgress(qint64 sent, qint64 total) {
    if (sent <= 0 || m_finished) {
        return;
    }
    onConnectionOpen();
    if (m_uploadDone) {
        return;
    }
    if (total >= 0 && sent >= total) {
        m_uploadDone = true;
        m_sendTimer->stop();
        refreshReceiveTimer(true);
    } else if (m_options->sendTimeout && m_sendTimer->isActive()) {
        const auto limit = *m_options->sendTimeout;
        m_sendTimer->start(limit, [this, limit] {
            abortWith(HttpErrorKind::sendTimeout,
                      QStringLiteral("The request body did not move for %1 ms").arg(limit.count()));
        });
    }
}

void HttpExchange::captureHead() {
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status attribute the head is not known yet, and m_head is left untouched.
    if (!status.isValid()) {
        return;
    }
    m_head.statusCode = status.toInt();
    m_head.url = m_reply->url();
    HttpHeaders headers;
    for (const auto& [name, value] : m_reply->rawHeaderPairs()) {
        headers.set(name, value);
    }
    m_head.headers = headers;
}

void HttpExchange::onAnswerBegins() {
    if (m_finished) {
        return;
    }
    onConnectionOpen();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return;
    }
    // Any status means the server has answered, so the upload is treated as finished even if Qt
    // never reported its end.
    m_uploadDone = true;
    m_sendTimer->stop();
    const int code = status.toInt();
    // A redirect that is about to be followed is not the answer yet.
    if (!m_headReady && (code < 300 || code > 399)) {
        captureHead();
        m_headReady = true;
    }
    refreshReceiveTimer(true);
    wake();
}

void HttpExchange::onReadyRead() {
    if (m_finished) {
        return;
    }
    onConnectionOpen();
    m_uploadDone = true;
    m_sendTimer->stop();
    if (!m_headReady) {
        captureHead();
        m_headReady = true;
    }
    // Streamed mode leaves bytes in the reply for takeChunk. While draining, bytes past the 1 MiB
    // limit are still counted but dropped, so the kept body can exceed the limit by at most one
    // read.
    if (m_mode == Mode::buffered || m_draining) {
        const QByteArray bytes = m_reply->readAll();
        m_received += bytes.size();
        if (m_mode == Mode::buffered || m_body.size() < errorBodyLimit) {
            m_body.append(bytes);
        }
    }
    refreshReceiveTimer(true);
    wake();
}

void HttpExchange::onFinished() {
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_connectTimer->stop();
    m_sendTimer->stop();
    m_receiveTimer->stop();
    // The head becomes ready here only if a status actually arrived. Otherwise openStream sees no
    // head and throws the recorded error.
    if (!m_headReady) {
        captureHead();
        m_headReady = m_head.statusCode != 0;
    }
    if ((m_mode == Mode::buffered || m_draining) && m_reply->isOpen()) {
        const QByteArray bytes = m_reply->readAll();
        m_received += bytes.size();
        m_body.append(bytes);
    }
    // The outcome is recorded before wake, so a resumed waiter always sees the final error state.
    m_error = outcome();
    wake();
}

std::optional<HttpError> HttpExchange::outcome() {
    // The exchange's own aborts (timeouts, cancel) come first, so their kind wins over the
    // OperationCanceledError Qt reports for abort().
    if (m_abortKind) {
        return errorWithResponse(*m_abortKind, m_abortMessage);
    }
    const auto error = m_reply->error();
    const int status = m_head.statusCode;
    if (error != QNetworkReply::NoError && !isStatusDerived(error, status)) {
        // Qt's network-layer codes below 200 stay connectionError; codes from 301 on (protocol and
        // other errors not tied to a status) become unknown.
        HttpErrorKind kind = HttpErrorKind::connectionError;
        if (error == QNetworkReply::SslHandshakeFailedError) {
            kind = HttpErrorKind::badCertificate;
        } else if (error == QNetworkReply::OperationCanceledError) {
            kind = HttpErrorKind::cancelled;
        } else if (static_cast<int>(error) >= 301) {
            kind = HttpErrorKind::unknown;
        }
        return errorWithResponse(kind, m_reply->errorString());
    }
    if (status == 0) {
        return errorWithResponse(HttpErrorKind::unknown, m_reply->errorString());
    }

    // Qt can report a connection closed in the middle of the body as a normal end; the length the
    // server announced tells the truth. Not checkable when Qt decoded a compressed body.
    const qint64 received = m_mode == Mode::streamed && !m_draining
                                ? m_received + m_reply->bytesAvailable()
                                : m_received;
    // Example: Content-Length 5000 with 3200 bytes received and no Content-Encoding gives
    // connectionError "closed after 3200 of 5000 bytes". HEAD, 1xx, 204 and 304 answers carry no
    // body, so they are not checked.
    const auto expected = m_head.contentLength();
    const QString encoding = m_head.headers.text("Content-Encoding").trimmed().toLower();
    const bool bodyless = m_request.method == HttpMethod::head || m_head.statusCode == 204 ||
                          m_head.statusCode == 304 || m_head.statusCode < 200;
    if (!bodyless && expected && received < *expected &&
        (encoding.isEmpty() || encoding == QLatin1String("identity"))) {
        return errorWithResponse(HttpErrorKind::connectionError,
                                 QStringLiteral("The connection closed after %1 of %2 bytes")
                                     .arg(received)
                                     .arg(*expected));
    }
    // An accepted stream had its status checked in openStream, so only the transport matters from
    // here on.
    if (m_mode == Mode::streamed && m_streamAccepted) {
        return std::nullopt;
    }
    if (!acceptsStatus(m_head.statusCode)) {
        return badResponseError();
    }
    return std::nullopt;
}

HttpResponse HttpExchange::response() const {
    HttpResponse response;
    static_cast<HttpResponseHead&>(response) = m_head;
    response.rawBody = m_body;
    if (!m_body.isEmpty()) {
        // data is set only when the body is non-empty and parsing does not yield a discarded
        // value; rawBody always keeps the bytes.
        Json decoded = JsonText::parse(m_body);
        if (!decoded.is_discarded()) {
            response.data = std::move(decoded);
        }
    }
    return response;
}

HttpError HttpExchange::errorWithResponse(HttpErrorKind kind, const QString& message) const {
    std::optional<HttpResponse> answer;
    // An answer is attached only when a status arrived, so transport failures carry no response.
    if (m_head.statusCode != 0) {
        answer = response();
    }
    return HttpError(kind, message, m_request.headers, std::move(answer));
}

HttpError HttpExchange::badResponseError() const {
    return errorWithResponse(
        HttpErrorKind::badResponse,
        QStringLiteral("The server answered with status %1").arg(m_head.statusCode));
}

HttpError HttpExchange::reportError(HttpError error) const {
    // Every error thrown out of the client passes each non-null interceptor first.
    for (const auto& interceptor : m_options->interceptors) {
        if (interceptor) {
            interceptor->onError(error);
        }
    }
    return error;
}

// Switches a streamed exchange to collecting an error body. A read buffer size of 0 lifts the
// limit so Qt reads the rest, and of what is already buffered at most 1 MiB is kept. The receive
// timer restarts because the exchange is now the reader.
void HttpExchange::drain() {
    m_draining = true;
    if (m_reply && m_reply->isOpen()) {
        m_reply->setReadBufferSize(0);
        const QByteArray bytes = m_reply->readAll();
        m_received += bytes.size();
        m_body.append(bytes.left(errorBodyLimit));
    }
    refreshReceiveTimer(true);
}

bool HttpExchange::hasBufferedData() const {
    return m_reply && m_reply->isOpen() && m_reply->bytesAvailable() > 0;
}

QByteArray HttpExchange::takeChunk() {
    if (!hasBufferedData()) {
        return {};
    }
    // Bytes handed out still count toward m_received, so the Content-Length check in outcome
    // covers streamed reads.
    const QByteArray bytes = m_reply->read(streamChunk);
    m_received += bytes.size();
    return bytes;
}

void HttpExchange::cancel() {
    if (!m_finished) {
        abortWith(HttpErrorKind::cancelled, QStringLiteral("Request cancelled"));
        return;
    }
    // Finished but not read to the end: the rest of the body is dropped.
    if (m_mode == Mode::streamed && !m_error) {
        if (hasBufferedData()) {
            m_reply->readAll();
        }
        m_error = HttpError(HttpErrorKind::cancelled, QStringLiteral("Request cancelled"),
                            m_request.headers, response());
        wake();
    }
}

void HttpExchange::abortWith(HttpErrorKind kind, const QString& message) {
    // A no-op when finished or when no reply exists, as after an early cancel or an invalid URL.
    if (m_finished || !m_reply) {
        return;
    }
    // The kind is recorded before abort, because abort emits finished and outcome reads
    // m_abortKind from within onFinished.
    m_abortKind = kind;
    m_abortMessage = message;
    m_reply->abort(); // emits finished, which records the outcome
    // Covers an abort that did not deliver finished, so the exchange still ends.
    if (!m_finished) {
        onFinished();
    }
}

// A true activity value restarts the countdown; false only starts it when not already running.
// Example: a stream whose head is ready and whose reader is busy writing to disk has its timer
// off, so a slow consumer is not mistaken for a silent server.
void HttpExchange::refreshReceiveTimer(bool activity) {
    if (!m_options->receiveTimeout) {
        return;
    }
    // A stream's reader decides the pace once it has the head; silence only counts while it waits.
    const bool readerWaiting = m_mode == Mode::buffered || m_draining || !m_headReady ||
                               (m_wait == Wait::data && !hasBufferedData());
    const bool shouldRun = m_connected && !m_finished && !uploading() && readerWaiting;
    if (!shouldRun) {
        m_receiveTimer->stop();
        return;
    }
    if (activity || !m_receiveTimer->isActive()) {
        const auto limit = *m_options->receiveTimeout;
        m_receiveTimer->start(limit, [this, limit] {
            abortWith(HttpErrorKind::receiveTimeout,
                      QStringLiteral("No data arrived for %1 ms").arg(limit.count()));
        });
    }
}

bool HttpExchange::satisfied(Wait wait) const {
    switch (wait) {
    case Wait::none:
        return true;
    case Wait::head:
        return m_headReady || m_finished;
    case Wait::data:
        // A stored error also wakes a data waiter; this is how a cancel after finish reaches a
        // pending next().
        return m_finished || m_error.has_value() || hasBufferedData();
    case Wait::done:
        return m_finished;
    }
    return true;
}

void HttpExchange::suspend(Wait wait, std::coroutine_handle<> handle) {
    m_waiter = handle;
    m_wait = wait;
    // Passing false starts the silence clock for a reader that just began waiting, without
    // resetting a countdown that is already running.
    refreshReceiveTimer(false);
}

void HttpExchange::wake() {
    if (!m_waiter || !satisfied(m_wait)) {
        return;
    }
    // The handle is taken out before resuming, so the resumed coroutine can suspend again with a
    // new handle without it being cleared afterwards.
    auto handle = std::exchange(m_waiter, {});
    m_wait = Wait::none;
    handle.resume();
}

// ---- HttpBodyStream ----------------------------------------------------------------------------

HttpBodyStream::HttpBodyStream(std::shared_ptr<HttpExchange> exchange)
    : m_exchange(std::move(exchange)) {}

HttpBodyStream::~HttpBodyStream() = default;

const HttpResponseHead& HttpBodyStream::head() const {
    return m_exchange->head();
}

QCoro::Task<std::optional<QByteArray>> HttpBodyStream::next() {
    // The local copy keeps the exchange alive across the suspension.
    auto exchange = m_exchange;
    for (;;) {
        const bool cancelled =
            exchange->error() && exchange->error()->kind() == HttpErrorKind::cancelled;
        // Once cancelled, buffered bytes are ignored so the cancelled error is thrown instead.
        if (!cancelled && exchange->hasBufferedData()) {
            co_return exchange->takeChunk();
        }
        if (exchange->isFinished()) {
            if (exchange->error()) {
                throw exchange->reportError(*exchange->error());
            }
            co_return std::nullopt;
        }
        co_await exchange->until(HttpExchange::Wait::data);
    }
}

QCoro::Task<bool> HttpBodyStream::readAll(std::function<bool(const QByteArray&)> sink) {
    // Errors from next() propagate out; false means only that the sink stopped the read early.
    for (;;) {
        auto pending = next();
        const std::optional<QByteArray> chunk = co_await pending;
        if (!chunk) {
            co_return true;
        }
        if (!sink(*chunk)) {
            co_return false;
        }
    }
}

void HttpBodyStream::cancel() {
    m_exchange->cancel();
}

// ---- HttpClient --------------------------------------------------------------------------------

struct HttpClient::Shared {
    std::shared_ptr<const HttpClientOptions> options;
    std::shared_ptr<QNetworkAccessManager> manager;

    // Request headers are never overridden by defaults. Interceptors run after the defaults are
    // applied, and the URL is joined afterwards from the request as it then stands. The exchange
    // is started before it is returned, so the reply or an early error already exists.
    [[nodiscard]] std::shared_ptr<HttpExchange> prepare(HttpRequest request,
                                                        HttpExchange::Mode mode) const {
        for (const auto& [name, value] : options->defaultHeaders.entries()) {
            if (!request.headers.contains(name)) {
                request.headers.set(name, value);
            }
        }
        if (mode == HttpExchange::Mode::streamed && !request.headers.contains("Accept-Encoding")) {
            request.headers.set("Accept-Encoding", "identity");
        }
        for (const auto& interceptor : options->interceptors) {
            if (interceptor) {
                interceptor->onRequest(request);
            }
        }
        const QUrl url(joinUrl(options->baseUrl, request.url));
        std::shared_ptr<HttpExchange> exchange(
            new HttpExchange(manager, options, std::move(request), url, mode),
            &HttpExchange::release);
        exchange->start();
        return exchange;
    }
};

HttpClient::HttpClient(HttpClientOptions options)
    : m_shared(std::make_shared<Shared>()) {
    // Filling in the factory here gives every exchange of this client the same timers.
    if (!options.timers) {
        options.timers = TimerFactory::system();
    }
    m_shared->options = std::make_shared<const HttpClientOptions>(std::move(options));
    // Each client has its own access manager, shared with its exchanges through Shared.
    m_shared->manager = std::make_shared<QNetworkAccessManager>();
}

HttpClient::~HttpClient() = default;

const HttpClientOptions& HttpClient::options() const {
    return *m_shared->options;
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    // Holds the manager and options even if the client goes away while the request runs.
    const std::shared_ptr<Shared> shared = m_shared;
    const auto exchange = shared->prepare(std::move(request), HttpExchange::Mode::buffered);
    co_await exchange->until(HttpExchange::Wait::done);
    // Errors pass the interceptors and are then thrown; a success returns the head, raw body and
    // decoded JSON.
    if (exchange->error()) {
        throw exchange->reportError(*exchange->error());
    }
    co_return exchange->response();
}

QCoro::Task<HttpResponse> HttpClient::get(QString url, std::shared_ptr<CancelToken> cancelToken) {
    HttpRequest request;
    request.method = HttpMethod::get;
    request.url = std::move(url);
    request.cancelToken = std::move(cancelToken);
    return send(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::post(QString url, std::optional<Json> body,
                                           std::shared_ptr<CancelToken> cancelToken) {
    HttpRequest request;
    request.method = HttpMethod::post;
    request.url = std::move(url);
    if (body) {
        request.setJsonBody(*body);
    }
    request.cancelToken = std::move(cancelToken);
    return send(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::head(QString url, std::shared_ptr<CancelToken> cancelToken) {
    HttpRequest request;
    request.method = HttpMethod::head;
    request.url = std::move(url);
    request.cancelToken = std::move(cancelToken);
    return send(std::move(request));
}

QCoro::Task<std::unique_ptr<HttpBodyStream>> HttpClient::openStream(HttpRequest request) {
    const std::shared_ptr<Shared> shared = m_shared;
    const auto exchange = shared->prepare(std::move(request), HttpExchange::Mode::streamed);
    co_await exchange->until(HttpExchange::Wait::head);
    // A head wait that ends without a head means the exchange finished, and outcome always records
    // an error when no status arrived.
    if (!exchange->headReady()) {
        throw exchange->reportError(*exchange->error());
    }
    // A refused status is drained and awaited. A timeout or cancel while draining is thrown as
    // itself; otherwise badResponse is thrown with the collected body, even when that body was cut
    // short.
    if (!exchange->acceptsStatus(exchange->head().statusCode)) {
        exchange->drain();
        co_await exchange->until(HttpExchange::Wait::done);
        if (exchange->error() && exchange->error()->kind() != HttpErrorKind::badResponse &&
            exchange->error()->kind() != HttpErrorKind::connectionError) {
            throw exchange->reportError(*exchange->error());
        }
        throw exchange->reportError(exchange->badResponseError());
    }
    // After this, outcome no longer judges the status, so the stream ends cleanly on a complete
    // body.
    exchange->acceptStream();
    co_return std::make_unique<HttpBodyStream>(exchange);
}

// ---- HttpClients -------------------------------------------------------------------------------

HttpClientOptions HttpClients::apiOptions(QString baseUrl,
                                          std::shared_ptr<HttpInterceptor> interceptor) {
    HttpClientOptions options;
    options.baseUrl = std::move(baseUrl);
    // Set through defaultHeaders, so a request that sends its own Accept still overrides it.
    options.defaultHeaders.set("Accept", "application/json");
    options.connectTimeout = 20s;
    options.receiveTimeout = 20s;
    if (interceptor) {
        options.interceptors.append(std::move(interceptor));
    }
    options.redirectPolicy = QNetworkRequest::SameOriginRedirectPolicy;
    return options;
}

HttpClientOptions HttpClients::rawOptions() {
    HttpClientOptions options;
    options.connectTimeout = 20s;
    options.receiveTimeout = 30s;
    options.sendTimeout = 30s;
    return options;
}

HttpClientOptions HttpClients::bookDownloadOptions() {
    HttpClientOptions options;
    options.connectTimeout = 20s;
    options.receiveTimeout = 120s;
    options.sendTimeout = 30s;
    return options;
}

HttpClientOptions HttpClients::probeOptions() {
    HttpClientOptions options;
    options.connectTimeout = 5s;
    options.receiveTimeout = 5s;
    options.sendTimeout = 5s;
    return options;
}

// A null timers argument falls back to the system factory in HttpClient's constructor.
std::shared_ptr<HttpClient> HttpClients::api(QString baseUrl,
                                             std::shared_ptr<HttpInterceptor> interceptor,
                                             std::shared_ptr<TimerFactory> timers) {
    auto options = apiOptions(std::move(baseUrl), std::move(interceptor));
    options.timers = std::move(timers);
    return std::make_shared<HttpClient>(std::move(options));
}

std::shared_ptr<HttpClient> HttpClients::raw(std::shared_ptr<TimerFactory> timers) {
    auto options = rawOptions();
    options.timers = std::move(timers);
    return std::make_shared<HttpClient>(std::move(options));
}

std::shared_ptr<HttpClient> HttpClients::bookDownload(std::shared_ptr<TimerFactory> timers) {
    auto options = bookDownloadOptions();
    options.timers = std::move(timers);
    return std::make_shared<HttpClient>(std::move(options));
}

std::shared_ptr<HttpClient> HttpClients::probe(std::shared_ptr<TimerFactory> timers) {
    auto options = probeOptions();
    options.timers = std::move(timers);
    return std::make_shared<HttpClient>(std::move(options));
}
