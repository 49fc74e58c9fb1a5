#pragma once

#include <QCoro/QCoroTask>
#include <QTest>

#include <chrono>
#include <exception>
#include <optional>

// Runs a task to completion on a nested event loop, failing instead of hanging when it does not
// finish in time. Exceptions of the task are rethrown to the caller.
template <class T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    bool done = false;
    std::exception_ptr error;
    std::optional<T> result;
    auto wrapper = [&](QCoro::Task<T> t) -> QCoro::Task<> {
        try {
            result.emplace(co_await std::move(t));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = wrapper(std::move(task));
    if (!QTest::qWaitFor([&] { return done; }, static_cast<int>(limit.count()))) {
        throw std::runtime_error("task did not finish in time");
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*result);
}

inline void runTask(QCoro::Task<> task,
                    std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    bool done = false;
    std::exception_ptr error;
    auto wrapper = [&](QCoro::Task<> t) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = wrapper(std::move(task));
    if (!QTest::qWaitFor([&] { return done; }, static_cast<int>(limit.count()))) {
        throw std::runtime_error("task did not finish in time");
    }
    if (error) {
        std::rethrow_exception(error);
    }
}
