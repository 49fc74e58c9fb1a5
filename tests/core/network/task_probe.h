#pragma once

// Starts a task and lets the test drive the event loop and a manual clock while it runs.

#include <QCoro/QCoroTask>
#include <QTest>

#include <exception>
#include <memory>
#include <optional>

template <class T> struct TaskOutcome {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;

    // The error as E, or nothing when the task succeeded or threw something else.
    template <class E> [[nodiscard]] std::optional<E> errorAs() const {
        if (!error) {
            return std::nullopt;
        }
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
};

template <class T>
QCoro::Task<> recordOutcome(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
    try {
        outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

template <class T> std::shared_ptr<TaskOutcome<T>> launch(QCoro::Task<T> task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    recordOutcome(std::move(task), outcome);
    return outcome;
}
