/*
 * Declares the HTTP-backed ApiConsumer. It keeps a shared HttpClient and remembers whether that
 * client had a base URL when it was constructed, and it routes every call through one static
 * coroutine.
 */
#pragma once

#include "core/network/api_consumer.h"
#include "core/network/http_client.h"

#include <memory>

class HttpApiConsumer : public ApiConsumer {
public:
    // The client is the API client; it is "configured" when it has a base URL.
    explicit HttpApiConsumer(std::shared_ptr<HttpClient> client);

    QCoro::Task<Json> get(QString path) override;
    QCoro::Task<Json> post(QString path, std::optional<Json> data = std::nullopt) override;
    QCoro::Task<Json> postWithToken(QString path, QString bearerToken,
                                    std::chrono::milliseconds timeout) override;

    [[nodiscard]] bool isConfigured() const { return m_configured; }

    static constexpr const char* notConfiguredMessage =
        "Server address is not configured for this build.";

private:
    // Takes the client and the flag by value, so a running task keeps the client alive even if the
    // consumer is destroyed.
    static QCoro::Task<Json> run(std::shared_ptr<HttpClient> client, bool configured,
                                 HttpRequest request);

    std::shared_ptr<HttpClient> m_client;
    bool m_configured;
};
