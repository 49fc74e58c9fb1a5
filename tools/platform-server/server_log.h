#pragma once

#include <QString>

#include <cstdio>

// Every line on stdout is flushed at once: the test fixture reads it while the server runs.
inline void serverLog(const QString& line) {
    std::printf("[server] %s\n", qPrintable(line));
    std::fflush(stdout);
}
