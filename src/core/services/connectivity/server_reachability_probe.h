#pragma once

#include "core/network/http_client.h"

#include <QCoro/QCoroTask>

#include <memory>

// Asks the API server whether it can be reached at all: a HEAD on the base URL with a client of
// its own (5 s for each time-out, no token, no headers). Any answer, whatever its status, counts.
class ServerReachabilityProbe {
public:
    // Defaults: the build's API base URL and HttpClients::probe().
    explicit ServerReachabilityProbe(std::optional<QString> baseUrl = std::nullopt,
                                     std::shared_ptr<HttpClient> client = {});

    // True for any answer; false when no answer came (time-out, refused, not resolved, no base
    // URL). Nothing is cached.
    QCoro::Task<bool> isReachable();

private:
    static QCoro::Task<bool> probe(std::shared_ptr<HttpClient> client, QString url);

    QString m_baseUrl;
    std::shared_ptr<HttpClient> m_client;
};
