#pragma once

#include "core/utils/app_logger.h"
#include "core/utils/exception_text.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <utility>

// Runs a task that nobody awaits to its end. What it throws is written to the log as an error
// with the caller's tag and a short description of the work, instead of vanishing silently.
template <class T> void fireAndForget(QCoro::Task<T> task, QString tag, QString what) {
    [](QCoro::Task<T> running, QString logTag, QString description) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (...) {
            AppLogger::e(description + QStringLiteral(" failed"),
                         exceptionText(std::current_exception()), {}, logTag);
        }
    }(std::move(task), std::move(tag), std::move(what));
}
