/*
 * Sends Qt messages, AppLogger output, UI errors and uncaught exceptions to one shared
 * DiagnosticLogService held in a process-wide state. installDiagnosticLogHooks stores the service
 * under the mutex and installs the handlers only on its first call; a later call just replaces the
 * service. Every handler looks the service up through currentService at the moment it writes.
 * Clearing the service in uninstallDiagnosticLogHooks therefore stops all writes before the saved
 * previous handlers are put back and the sink is cleared.
 */
#include "core/utils/diagnostic_log_hooks.h"

#include "core/services/diagnostics/diagnostic_log_service.h"
#include "core/utils/app_logger.h"
#include "core/utils/log_categories.h"

#include <QMutex>
#include <QSysInfo>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// Never destroyed: Qt may still deliver messages, and terminate may still run, while static
// objects are being torn down at exit.
struct HookState {
    QMutex mutex;
    std::shared_ptr<DiagnosticLogService> service;
    bool installed = false;
    // Read by handlers on any thread while the main thread may be uninstalling.
    std::atomic<QtMessageHandler> previousMessageHandler{nullptr};
    std::atomic<std::terminate_handler> previousTerminateHandler{nullptr};
};

HookState& state() {
    // Allocated once with new and never deleted; the function-local static is initialised
    // thread-safely on first use from any thread.
    static HookState* const instance = new HookState;
    return *instance;
}

// Returns a copy taken under the lock, so the caller can write after the lock is released and the
// service stays alive even if uninstall resets the stored pointer meanwhile.
std::shared_ptr<DiagnosticLogService> currentService() {
    QMutexLocker lock(&state().mutex);
    return state().service;
}

QString levelFor(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        return QStringLiteral("INFO");
    case QtWarningMsg:
        return QStringLiteral("WARN");
    case QtCriticalMsg:
    case QtFatalMsg:
        return QStringLiteral("ERROR");
    }
    // Reached only for a value outside the listed message types.
    return QStringLiteral("INFO");
}

void logMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The previous handler runs first, so the usual console output appears before the line is
    // logged, and it also sees messages that are not logged.
    if (const QtMessageHandler previous = state().previousMessageHandler) {
        previous(type, context, message);
    }
    if (message.isNull()) {
        return;
    }
    if (auto service = currentService()) {
        // context.category may be null; taggedLogLine then leaves the message untagged.
        service->write(taggedLogLine(context.category, message), levelFor(type));
    }
}

QString describeCurrentException() {
    const std::exception_ptr error = std::current_exception();
    if (!error) {
        // std::terminate was called directly rather than by an escaping exception.
        return QStringLiteral("terminate called without an active exception");
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

[[noreturn]] void logUncaught() {
    // Nothing thrown while logging may leave a terminate handler, so every error is swallowed
    // here.
    try {
        if (auto service = currentService()) {
            service->write(QStringLiteral("Uncaught error: ") + describeCurrentException(),
                           QStringLiteral("ERROR"));
        }
    } catch (...) { // NOLINT(bugprone-empty-catch): the program is ending; nothing may stop it.
    }
    // The default handling (message and abort) still takes place.
    if (const std::terminate_handler previous = state().previousTerminateHandler) {
        previous();
    }
    // Reached when there is no previous handler or it returned; the process must not continue.
    std::abort();
}

} // namespace

// On Windows a fixed "windows" replaces productType; for version "2.1.0" on 8 logical cores the
// line ends "..., 8 CPUs".
QString diagnosticSessionStartLine(const QString& installedVersion) {
#ifdef Q_OS_WIN
    const QString osName = QStringLiteral("windows");
#else
    const QString osName = QSysInfo::productType();
#endif
    return QStringLiteral("--- session start: app %1, %2 %3, %4 CPUs")
        .arg(installedVersion, osName, QSysInfo::productVersion())
        .arg(QThread::idealThreadCount());
}

void installDiagnosticLogHooks(const std::shared_ptr<DiagnosticLogService>& service,
                               const QString& installedVersion) {
    // A null service changes nothing, not even the session-start line.
    if (!service) {
        return;
    }
    // Written on every call, including repeated ones, so each call marks a new session in its log.
    service->write(diagnosticSessionStartLine(installedVersion));
    HookState& hooks = state();
    {
        QMutexLocker lock(&hooks.mutex);
        hooks.service = service;
        // On a repeat call the handlers stay as they are; installing again would save logMessage
        // as its own previous handler and make each message recurse without end.
        if (hooks.installed) {
            return;
        }
        hooks.installed = true;
    }
    hooks.previousMessageHandler = qInstallMessageHandler(logMessage);
    // The sink resolves the service at each call, so it follows a replaced service and goes quiet
    // after uninstall.
    AppLogger::setSink([](const QString& message, const QString& level) {
        if (auto log = currentService()) {
            log->write(message, level);
        }
    });
    hooks.previousTerminateHandler = std::set_terminate(logUncaught);
}

void logUiError(const QString& description) {
    // Printed before logging, so the error still reaches standard error when no service is
    // installed.
    std::fprintf(stderr, "%s\n", description.toLocal8Bit().constData());
    if (auto service = currentService()) {
        service->write(QStringLiteral("UI error: ") + description, QStringLiteral("ERROR"));
    }
}

void uninstallDiagnosticLogHooks() {
    HookState& hooks = state();
    {
        QMutexLocker lock(&hooks.mutex);
        if (!hooks.installed) {
            return;
        }
        hooks.installed = false;
        // Reset under the lock; handlers still running on other threads get a null service from
        // then on.
        hooks.service.reset();
    }
    qInstallMessageHandler(hooks.previousMessageHandler);
    // Cleared so that a later install saves fresh previous handlers.
    hooks.previousMessageHandler = nullptr;
    std::set_terminate(hooks.previousTerminateHandler);
    hooks.previousTerminateHandler = nullptr;
    AppLogger::setSink({});
}
