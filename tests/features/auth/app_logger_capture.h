#pragma once

#include "core/utils/app_logger.h"

#include <QStringList>

// Collects what AppLogger writes, through its sink.
struct LogCapture {
    QStringList lines;
    LogCapture() {
        AppLogger::setSink([this](const QString& message, const QString& level) {
            lines.append(level + QLatin1Char(' ') + message);
        });
    }
    ~LogCapture() { AppLogger::setSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
};

// Temporary stand-in until the logger's implementation is in this tree; weak, so the real
// definitions win as soon as they are linked.
#if defined(__GNUC__) && !defined(TALLOWMERE_HAS_APP_LOGGER)
namespace app_logger_stub {
inline AppLogger::Sink& sink() {
    static AppLogger::Sink s;
    return s;
}
} // namespace app_logger_stub
__attribute__((weak)) void AppLogger::setSink(Sink sink) {
    app_logger_stub::sink() = std::move(sink);
}
__attribute__((weak)) void AppLogger::w(const QString& message, const QString& tag) {
    if (app_logger_stub::sink()) {
        app_logger_stub::sink()(QLatin1Char('[') + tag + QStringLiteral("] ") + message,
                                QStringLiteral("WARNING"));
    }
}
#endif
