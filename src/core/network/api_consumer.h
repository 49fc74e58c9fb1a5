#pragma once

#include "core/utils/json.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

// What the remote data sources call. Paths are relative to the API base URL ("/api/settings").
// Every error arrives as a thrown Failure.
class ApiConsumer {
public:
    virtual ~ApiConsumer() = default;
    // The decoded body of a 2xx answer, unchanged (the envelope is not looked at here).
    virtual QCoro::Task<Json> get(QString path) = 0;
    // data, when given, is sent as the JSON body.
    virtual QCoro::Task<Json> post(QString path, std::optional<Json> data = std::nullopt) = 0;

    // A POST that carries `bearerToken` instead of the current session's token and is given up
    // (as a Failure) after `timeout`; for a request that outlives its session, such as sign-out.
    // Without an override it is a plain post(). The token is taken by value like every
    // coroutine override's parameters, which must outlive the override's awaits.
    virtual QCoro::Task<Json>
    postWithToken(QString path,
                  QString bearerToken, // NOLINT(performance-unnecessary-value-param)
                  std::chrono::milliseconds timeout) {
        Q_UNUSED(bearerToken);
        Q_UNUSED(timeout);
        return post(std::move(path));
    }
};
