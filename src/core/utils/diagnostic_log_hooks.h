#pragma once

#include <QString>

#include <memory>

class DiagnosticLogService;

// Connects the diagnostic log to the process: writes the session-start line, sends every Qt
// message (qDebug/qInfo as INFO, qWarning as WARN, qCritical/qFatal as ERROR; QML errors arrive
// as Qt warnings) to the log after the previous handler has printed it, makes the log the sink
// of AppLogger, and logs an uncaught exception before the previous terminate handler runs.
// Called once at start-up, after DiagnosticLogService::open().
void installDiagnosticLogHooks(const std::shared_ptr<DiagnosticLogService>& service,
                               const QString& installedVersion);

// One error reported by the UI engine (a QML error with its file and line): written to standard
// error, as the engine would, and to the log at ERROR as "UI error: " + description. The engine's
// own output is turned off where this is connected, so each error appears once.
void logUiError(const QString& description);

// Restores the previous handlers and clears the AppLogger sink (for tests).
void uninstallDiagnosticLogHooks();

// "--- session start: app <version>, <os> <os version>, <n> CPUs"
[[nodiscard]] QString diagnosticSessionStartLine(const QString& installedVersion);
