#pragma once

#include "core/network/http_client.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// Opens a streamed GET, retrying server errors and transport failures with exponential
// back-off and jitter. Client errors (400-499) and cancellation are passed on at once.
class ResilientAssetFetcher {
public:
    static constexpr int maxAttempts = 4;
    static constexpr std::chrono::milliseconds baseDelay{400};

    ResilientAssetFetcher(std::shared_ptr<HttpClient> http, std::shared_ptr<TimerFactory> timers);

    QCoro::Task<std::unique_ptr<HttpBodyStream>>
    openStream(QString url, std::shared_ptr<CancelToken> cancel, HttpHeaders headers,
               std::function<bool(int)> validateStatus);

    // The wait before attempt n + 1 (n from 1): 400 ms × 2^(n-1) plus 0-249 ms of jitter.
    [[nodiscard]] static std::chrono::milliseconds backoff(int attempt, int jitterMs);

private:
    std::shared_ptr<HttpClient> m_http;
    std::shared_ptr<TimerFactory> m_timers;
};
