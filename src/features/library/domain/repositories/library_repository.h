#pragma once

#include "core/entities/book_download_update.h"
#include "core/entities/book_entity.h"
#include "core/entities/book_version_update_event.h"
#include "core/network/api_result.h"
#include "core/network/failure.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <optional>
#include <stdexcept>

// A redemption the server refused; carries the failure's text and kind.
class AccessCodeException : public std::runtime_error {
public:
    AccessCodeException(QString message, FailureKind kind)
        : std::runtime_error(message.toStdString())
        , m_message(std::move(message))
        , m_kind(kind) {}

    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] FailureKind kind() const { return m_kind; }

private:
    QString m_message;
    FailureKind m_kind;
};

// The one source of the signed-in user's library. downloadUpdated carries only the current
// user's download updates; bookVersionUpdated the version notices.
class LibraryRepository : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<ApiResult<QList<BookEntity>>> getBooks() = 0;
    [[nodiscard]] virtual QList<BookEntity> peekCachedBooks() = 0;
    [[nodiscard]] virtual std::optional<QDateTime> lastSyncedAt() const = 0;
    virtual void startDownload(const QString& bookId) = 0;
    virtual QCoro::Task<> removeDownload(QString bookId) = 0;
    [[nodiscard]] virtual QList<BookDownloadUpdate> activeDownloads() const = 0;
    // Throws AccessCodeException when the server refuses the code.
    virtual QCoro::Task<std::optional<BookEntity>> redeemAccessCode(QString code) = 0;

Q_SIGNALS:
    void downloadUpdated(const BookDownloadUpdate& update);
    void bookVersionUpdated(const BookVersionUpdateEvent& event);
};
