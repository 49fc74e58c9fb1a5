#pragma once

#include <QString>

#include <exception>

// The message of a caught error, for the log; "unknown error" when it is not a std::exception.
inline QString exceptionText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
