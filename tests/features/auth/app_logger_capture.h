/*
 * Records each line AppLogger emits as "LEVEL message" while an instance lives, and clears the
 * sink when it goes.
 */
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
    // Copying is barred because the sink points at this object.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
};
