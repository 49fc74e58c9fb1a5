/*
 * A scripted ApiConsumer: every get, post or postWithToken is recorded as a Request and answered
 * by the current handler, which by default returns an empty JSON object.
 */
#pragma once

#include "core/network/api_consumer.h"
#include "core/network/failure.h"

#include <QList>

#include <functional>

// Answers requests from a handler; a handler that throws makes the request fail the same way.
class FakeApiConsumer : public ApiConsumer {
public:
    struct Request {
        QString method;
        QString path;
        std::optional<Json> body;
        QString bearerToken; // only for postWithToken
    };
    using Handler = std::function<Json(const Request&)>;

    QCoro::Task<Json> get(QString path) override {
        co_return answer(Request{QStringLiteral("GET"), path, std::nullopt});
    }
    QCoro::Task<Json> post(QString path, std::optional<Json> data = std::nullopt) override {
        co_return answer(Request{QStringLiteral("POST"), path, std::move(data)});
    }

    // Timeouts are noted separately, and only for this call.
    QCoro::Task<Json> postWithToken(QString path, QString bearerToken,
                                    std::chrono::milliseconds timeout) override {
        timeouts.append(timeout);
        co_return answer(
            Request{QStringLiteral("POST"), path, std::nullopt, std::move(bearerToken)});
    }

    // Every request gets this body.
    void answerWith(Json body) {
        handler = [body](const Request&) { return body; };
    }
    void failWith(Failure failure) {
        // The Failure is thrown inside the coroutine, so the awaiting code sees it as the
        // request's failure.
        handler = [failure](const Request&) -> Json { throw failure; };
    }

    Handler handler = [](const Request&) { return Json::object(); };
    QList<Request> requests;
    QList<std::chrono::milliseconds> timeouts;

private:
    // The request is recorded before the handler runs, so requests that fail are still counted.
    Json answer(const Request& request) {
        requests.append(request);
        return handler(request);
    }
};
