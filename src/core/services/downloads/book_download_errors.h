#pragma once

#include <QString>

#include <stdexcept>

// A download failure whose message is shown to the user as it stands.
class BookAssetDownloadException : public std::runtime_error {
public:
    explicit BookAssetDownloadException(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    [[nodiscard]] const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A package that cannot be unpacked: a message for the user and a technical detail for the
// diagnostics report and the log.
class BookArchiveException : public std::runtime_error {
public:
    explicit BookArchiveException(const QString& message, const QString& detail = {})
        : std::runtime_error(textOf(message, detail).toStdString())
        , m_message(message)
        , m_detail(detail) {}
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] const QString& detail() const { return m_detail; }
    [[nodiscard]] QString text() const { return textOf(m_message, m_detail); }

private:
    static QString textOf(const QString& message, const QString& detail) {
        QString text = QStringLiteral("BookArchiveException: ") + message;
        if (!detail.isEmpty()) {
            text += QStringLiteral(" (") + detail + QLatin1Char(')');
        }
        return text;
    }
    QString m_message;
    QString m_detail;
};

// A failed file operation, with the operating system's own description of the cause.
class FileSystemError : public std::runtime_error {
public:
    FileSystemError(const QString& message, const QString& osError)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_osError(osError) {}
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] const QString& osError() const { return m_osError; }

private:
    QString m_message;
    QString m_osError;
};

// A malformed user or book id.
class InvalidIdentifierError : public std::invalid_argument {
public:
    explicit InvalidIdentifierError(const char* name)
        : std::invalid_argument(std::string("Invalid identifier: ") + name) {}
};
