#pragma once

#include <QString>

#include "core/utils/json.h"

#include <functional>

// Tagged logger: warnings and errors go to the diagnostic log once its hooks are installed;
// debug and information messages are written nowhere.
class AppLogger {
public:
    using Sink = std::function<void(const QString& message, const QString& level)>;

    static constexpr int debugLevel = 500;
    static constexpr int infoLevel = 800;
    static constexpr int warningLevel = 900;
    static constexpr int errorLevel = 1000;

    static void d(const QString& message, const QString& tag = {});
    static void i(const QString& message, const QString& tag = {});
    static void w(const QString& message, const QString& tag = {});
    static void e(const QString& message, const QString& error = {}, const QString& stackTrace = {},
                  const QString& tag = {});

    // Copy of a request body for logging, keys in the same order, secrets replaced by "***".
    [[nodiscard]] static Json redact(const Json& body);

    static void setSink(Sink sink);

private:
    static void log(int level, const QString& message, const QString& tag, const QString& error,
                    const QString& stackTrace);
};
