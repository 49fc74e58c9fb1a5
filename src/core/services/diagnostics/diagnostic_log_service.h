#pragma once

#include <QCoro/QCoroTask>
#include <QMutex>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QFile;

// The per-user diagnostic log: "logs/app.log" in the application-support folder, rotated to
// "app.log.1" when a line would take it past the size limit. Writes are synchronous and
// unbuffered so that a line is on disk when write() returns; every failure is swallowed, and a
// failed open leaves the log disabled for the rest of the run.
class DiagnosticLogService {
public:
    using DirectoryLocator = std::function<QString()>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr qint64 defaultSizeLimit = 1048576;
    static inline const QString logsFolderName = QStringLiteral("logs");
    static inline const QString logFileName = QStringLiteral("app.log");

    DiagnosticLogService(qint64 sizeLimit, DirectoryLocator directoryLocator, Clock clock);
    ~DiagnosticLogService();
    DiagnosticLogService(const DiagnosticLogService&) = delete;
    DiagnosticLogService& operator=(const DiagnosticLogService&) = delete;

    // 1 MiB, AppPaths::applicationSupportDir() and the system clock.
    [[nodiscard]] static std::shared_ptr<DiagnosticLogService> createDefault();

    // Creates the folder and opens app.log for appending; does nothing when already open or
    // after a failed attempt. Completes without suspending.
    QCoro::Task<> open();

    // Appends "<local time with microseconds> [LEVEL] message\n". Safe from any thread.
    void write(const QString& message, const QString& level = QStringLiteral("INFO"));

    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] std::optional<QString> path() const;

    // "2025-03-01T14:05:09.123456" in local time.
    [[nodiscard]] static QString formatTimestamp(std::chrono::system_clock::time_point time);

private:
    void rotate();

    const qint64 m_sizeLimit;
    const DirectoryLocator m_directoryLocator;
    const Clock m_clock;
    mutable QMutex m_mutex;
    std::unique_ptr<QFile> m_file;
    std::optional<QString> m_path;
    qint64 m_size = 0;
    bool m_openAttempted = false;
};
