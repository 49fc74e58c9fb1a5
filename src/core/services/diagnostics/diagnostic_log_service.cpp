#include "core/services/diagnostics/diagnostic_log_service.h"

#include "core/utils/app_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Set while this thread is inside write(): a message raised by the write itself (Qt warns about
// some file errors) reaches write() again through the message hook and is dropped, instead of
// deadlocking or re-entering a rotation.
thread_local bool insideWrite = false;
} // namespace

DiagnosticLogService::DiagnosticLogService(qint64 sizeLimit, DirectoryLocator directoryLocator,
                                           Clock clock)
    : m_sizeLimit(sizeLimit)
    , m_directoryLocator(std::move(directoryLocator))
    , m_clock(std::move(clock)) {}

DiagnosticLogService::~DiagnosticLogService() = default;

std::shared_ptr<DiagnosticLogService> DiagnosticLogService::createDefault() {
    return std::make_shared<DiagnosticLogService>(
        defaultSizeLimit, [] { return AppPaths::applicationSupportDir(); },
        [] { return std::chrono::system_clock::now(); });
}

QCoro::Task<> DiagnosticLogService::open() {
    QMutexLocker lock(&m_mutex);
    if (m_file || m_openAttempted) {
        co_return;
    }
    m_openAttempted = true;
    try {
        const QString base = m_directoryLocator ? m_directoryLocator() : QString();
        if (base.isEmpty()) {
            co_return;
        }
        const QString folder = QDir(base).filePath(logsFolderName);
        if (!QDir().mkpath(folder)) {
            co_return;
        }
        const QString filePath = QDir(folder).filePath(logFileName);
        auto file = std::make_unique<QFile>(filePath);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            co_return;
        }
        m_size = file->size();
        m_file = std::move(file);
        m_path = filePath;
    } catch (...) {
        m_file.reset();
        m_path.reset();
    }
}

void DiagnosticLogService::write(const QString& message, const QString& level) {
    if (insideWrite) {
        return;
    }
    insideWrite = true;
    try {
        QMutexLocker lock(&m_mutex);
        if (m_file) {
            const QString line = formatTimestamp(m_clock()) + QStringLiteral(" [") + level +
                                 QStringLiteral("] ") + message + QLatin1Char('\n');
            const QByteArray bytes = line.toUtf8();
            const qint64 n = bytes.size();
            // An empty file is already fresh: rotating it would only replace the previous
            // generation with nothing.
            if (m_size > 0 && m_size + n > m_sizeLimit) {
                rotate();
            }
            if (m_file) {
                const qint64 written = m_file->write(bytes);
                if (written > 0) {
                    m_size += written;
                }
            }
        }
    } catch (...) { // NOLINT(bugprone-empty-catch): the log must never disturb the program.
    }
    insideWrite = false;
}

void DiagnosticLogService::rotate() {
    const QString current = *m_path;
    const QString previous = current + QStringLiteral(".1");
    m_file->close();
    m_file.reset();
    QFile::remove(previous);
    const bool moved = QFile::rename(current, previous);
    auto file = std::make_unique<QFile>(current);
    // When the file cannot be moved aside it is started again from empty, so that the log
    // still stays within its limit.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered |
                                     (moved ? QIODevice::Append : QIODevice::Truncate);
    if (file->open(mode)) {
        m_file = std::move(file);
    }
    m_size = 0;
}

bool DiagnosticLogService::isOpen() const {
    QMutexLocker lock(&m_mutex);
    return m_file != nullptr;
}

std::optional<QString> DiagnosticLogService::path() const {
    QMutexLocker lock(&m_mutex);
    return m_path;
}

QString DiagnosticLogService::formatTimestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const qint64 micros = duration_cast<microseconds>(time.time_since_epoch()).count();
    qint64 seconds = micros / 1000000;
    qint64 microPart = micros % 1000000;
    if (microPart < 0) {
        microPart += 1000000;
        seconds -= 1;
    }
    // QDateTime has milliseconds only, so the sub-second part is formatted here.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds);
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.') +
           QStringLiteral("%1").arg(microPart, 6, 10, QLatin1Char('0'));
}
