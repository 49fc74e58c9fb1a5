#pragma once

#include "core/network/api_result.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

// Tells the callers waiting on a request in flight that its result is there.
class SharedRequestSignal : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void finished();
};

// One request in flight whose result several callers share: the first caller runs it and calls
// finish(); the others await wait().
template <class T> class SharedRequest {
public:
    void finish(ApiResult<T> result) {
        m_result.emplace(std::move(result));
        Q_EMIT m_signal.finished();
    }
    // Takes the request by shared pointer, so it outlives the wait whoever drops it meanwhile.
    static QCoro::Task<ApiResult<T>> wait(std::shared_ptr<SharedRequest> request) {
        if (!request->m_result) {
            co_await qCoro(&request->m_signal, &SharedRequestSignal::finished);
        }
        co_return *request->m_result;
    }

private:
    SharedRequestSignal m_signal;
    std::optional<ApiResult<T>> m_result;
};
