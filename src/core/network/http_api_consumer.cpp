/*
 * Adapts an HttpClient to the ApiConsumer interface. get, post and postWithToken each build an
 * HttpRequest and pass it to the static run coroutine. run refuses to send when no base URL was
 * configured; otherwise it awaits the client and returns the decoded JSON body. Any exception from
 * sending is passed through ErrorHandler::handle, and whatever that returns is thrown.
 * postWithToken also adds a bearer header and a timer that cancels the request once the given
 * timeout runs out.
 */
#include "core/network/http_api_consumer.h"

#include "core/network/error_handler.h"

HttpApiConsumer::HttpApiConsumer(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
    , m_configured(m_client && !m_client->options().baseUrl.isEmpty()) {}

QCoro::Task<Json> HttpApiConsumer::get(QString path) {
    HttpRequest request;
    request.method = HttpMethod::get;
    request.url = std::move(path);
    return run(m_client, m_configured, std::move(request));
}

QCoro::Task<Json> HttpApiConsumer::post(QString path, std::optional<Json> data) {
    HttpRequest request;
    request.method = HttpMethod::post;
    request.url = std::move(path);
    if (data) {
        request.setJsonBody(*data);
    }
    return run(m_client, m_configured, std::move(request));
}

QCoro::Task<Json> HttpApiConsumer::postWithToken(QString path, QString bearerToken,
                                                 std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.method = HttpMethod::post;
    request.url = std::move(path);
    // An empty token sends no Authorization header at all, rather than a bare "Bearer ".
    if (!bearerToken.isEmpty()) {
        request.headers.set("Authorization", "Bearer " + bearerToken.toUtf8());
    }
    // The timeout covers the whole exchange: when the timer fires it cancels the token, which the
    // client turns into a cancelled HttpError.
    auto cancel = std::make_shared<CancelToken>();
    request.cancelToken = cancel;
    auto timers = m_client->options().timers ? m_client->options().timers : TimerFactory::system();
    std::shared_ptr<SingleShotTimer> timer = timers->createTimer();
    timer->start(timeout, [cancel] { cancel->cancel(); });
    auto running = run(m_client, m_configured, std::move(request));
    // The error is captured rather than left to propagate, so the timer is stopped on success and
    // on failure alike before the coroutine ends.
    std::exception_ptr error;
    Json answer;
    try {
        answer = co_await std::move(running);
    } catch (...) {
        error = std::current_exception();
    }
    timer->stop();
    if (error) {
        std::rethrow_exception(error);
    }
    co_return answer;
}

QCoro::Task<Json> HttpApiConsumer::run(std::shared_ptr<HttpClient> client, bool configured,
                                       HttpRequest request) {
    // Thrown inside the coroutine, so the failure surfaces when the task is awaited, not when get
    // or post is called.
    if (!configured) {
        throw Failure(QString::fromLatin1(notConfiguredMessage), FailureKind::unknown);
    }
    // The HttpResponse's data field is the JSON decoded from the body; run returns only that, not
    // the status or headers.
    std::exception_ptr error;
    try {
        auto pending = client->send(std::move(request));
        HttpResponse response = co_await pending;
        co_return std::move(response.data);
    } catch (...) {
        error = std::current_exception();
    }
    // Callers only ever see a Failure.
    throw ErrorHandler::handle(error);
}
