/*
 * Runs the callable on Qt's thread pool and resumes the awaiting coroutine with its result. The
 * value sits in an optional, so T needs no default constructor. A thrown exception travels back as
 * an exception_ptr and is rethrown in the caller.
 */
#pragma once

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>

namespace DownloadSupport {

template <class T> QCoro::Task<T> offThread(std::function<T()> work) {
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)] {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await future;
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    co_return std::move(*outcome.value);
}

} // namespace DownloadSupport
