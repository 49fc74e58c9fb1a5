/*
 * Opens a streamed HTTP request through the client, retrying failed openings after a back-off wait
 * on the injected clock until maxAttempts is reached.
 */
#include "core/services/downloads/resilient_asset_fetcher.h"

#include "core/services/downloads/download_support.h"

#include <QRandomGenerator>

ResilientAssetFetcher::ResilientAssetFetcher(std::shared_ptr<HttpClient> http,
                                             std::shared_ptr<TimerFactory> timers)
    : m_http(std::move(http))
    , m_timers(timers ? std::move(timers) : TimerFactory::system()) {}

std::chrono::milliseconds ResilientAssetFetcher::backoff(int attempt, int jitterMs) {
    // Doubles per attempt: attempt 1 gives 400 ms, 2 gives 800 ms and 3 gives 1600 ms, each plus
    // jitterMs.
    return baseDelay * (1 << (attempt - 1)) + std::chrono::milliseconds(jitterMs);
}

QCoro::Task<std::unique_ptr<HttpBodyStream>>
ResilientAssetFetcher::openStream(QString url, std::shared_ptr<CancelToken> cancel,
                                  HttpHeaders headers, std::function<bool(int)> validateStatus) {
    // These copies are held by the coroutine frame and keep the client and clock alive across its
    // awaits.
    auto http = m_http;
    auto timers = m_timers;
    for (int attempt = 1;; ++attempt) {
        HttpRequest request;
        request.url = url;
        request.headers = headers;
        request.cancelToken = cancel;
        request.validateStatus = validateStatus;
        try {
            auto opening = http->openStream(std::move(request));
            co_return co_await std::move(opening);
        } catch (const HttpError& error) {
            const auto status = error.statusCode();
            // Cancellation, any 400-499 status and the fourth failure are rethrown; a 5xx or a
            // failure with no status is retried. Errors other than HttpError are not caught here.
            if (error.kind() == HttpErrorKind::cancelled ||
                (status && *status >= 400 && *status < 500) || attempt >= maxAttempts) {
                throw;
            }
        }
        const auto delay =
            backoff(attempt, static_cast<int>(QRandomGenerator::global()->bounded(250)));
        auto waiting = DownloadSupport::wait(timers, delay, cancel);
        co_await std::move(waiting);
        // The wait ends early on cancel, so this turns that into a cancelled error instead of
        // another attempt.
        if (cancel && cancel->isCancelled()) {
            throw HttpError(HttpErrorKind::cancelled, QStringLiteral("cancelled during back-off"));
        }
    }
}
