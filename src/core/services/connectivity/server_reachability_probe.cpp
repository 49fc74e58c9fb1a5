/*
 * Checks whether the API server answers at all: isReachable() sends a HEAD to the stored base URL
 * through the stored client and reports whether any HTTP response came back.
 */
#include "core/services/connectivity/server_reachability_probe.h"

#include "core/network/api_config.h"

ServerReachabilityProbe::ServerReachabilityProbe(std::optional<QString> baseUrl,
                                                 std::shared_ptr<HttpClient> client)
    : m_baseUrl(baseUrl ? *baseUrl : ApiConfig::baseUrl())
    , m_client(client ? std::move(client) : HttpClients::probe()) {}

QCoro::Task<bool> ServerReachabilityProbe::isReachable() {
    return probe(m_client, m_baseUrl);
}

QCoro::Task<bool> ServerReachabilityProbe::probe(std::shared_ptr<HttpClient> client, QString url) {
    // An empty base URL gives false without sending anything.
    if (url.isEmpty()) {
        co_return false;
    }
    HttpRequest request;
    request.method = HttpMethod::head;
    request.url = std::move(url);
    // Accepting every status lets a 404 or 500 complete normally and count as reachable.
    request.validateStatus = [](int) { return true; };
    try {
        auto pending = client->send(std::move(request));
        co_await pending;
        co_return true;
    } catch (const HttpError& error) {
        // An HttpError that still carries a response means the server answered; one without a
        // response gives false.
        co_return error.response().has_value();
    }
}
