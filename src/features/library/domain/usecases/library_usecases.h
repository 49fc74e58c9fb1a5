/*
 * Each class keeps a shared pointer to the library repository and forwards call() to one of its
 * methods, returning its result unchanged, with no state or checks of its own.
 */
#pragma once

#include "features/library/domain/repositories/library_repository.h"

#include <QPointer>

#include <functional>
#include <memory>

// One-line wrappers, each around one operation of the library repository.

class GetLibraryBooksUseCase {
public:
    explicit GetLibraryBooksUseCase(std::shared_ptr<LibraryRepository> repository)
        : m_repository(std::move(repository)) {}
    // With LibraryRepositoryImpl, callers for the same user that ask while a load runs all await
    // that one load and get copies of its result.
    QCoro::Task<ApiResult<QList<BookEntity>>> call() { return m_repository->getBooks(); }

private:
    std::shared_ptr<LibraryRepository> m_repository;
};

class GetCachedLibraryBooksUseCase {
public:
    explicit GetCachedLibraryBooksUseCase(std::shared_ptr<LibraryRepository> repository)
        : m_repository(std::move(repository)) {}
    // Synchronous: with LibraryRepositoryImpl it fills the shared list from the user's cache only
    // when that list is empty.
    [[nodiscard]] QList<BookEntity> call() { return m_repository->peekCachedBooks(); }

private:
    std::shared_ptr<LibraryRepository> m_repository;
};

class GetLastSyncedAtUseCase {
public:
    explicit GetLastSyncedAtUseCase(std::shared_ptr<LibraryRepository> repository)
        : m_repository(std::move(repository)) {}
    [[nodiscard]] std::optional<QDateTime> call() const { return m_repository->lastSyncedAt(); }

private:
    std::shared_ptr<LibraryRepository> m_repository;
};

class DownloadBookUseCase {
public:
    explicit DownloadBookUseCase(std::shared_ptr<LibraryRepository> repository)
        : m_repository(std::move(repository)) {}
    // Returns at once with no result; progress and completion arrive only through downloadUpdated,
    // as WatchDownloadsUseCase delivers them.
    void call(const QString& bookId) { m_repository->startDownload(bookId); }

private:
    std::shared_ptr<LibraryRepository> m_repository;
};

class RemoveDownloadUseCase {
public:
    explicit RemoveDownloadUseCase(std::shared_ptr<LibraryRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<> call(QString bookId) { return m_repository->removeDownload(std::move(bookId)); }

private:
    std::shared_ptr<LibraryRepository> m_repository;
};

// The current user's download updates; the connection ends with `context`.
class WatchDownloadsUseCase {
public:
    explicit WatchDownloadsUseCase(std::shared_ptr<LibraryRepository> repository)
        : m_repository(std::move(repository)) {}
    // Qt ends the connection when context is destroyed and runs onUpdate in context's thread; the
    // returned handle lets a caller disconnect earlier.
    QMetaObject::Connection call(QObject* context,
                                 std::function<void(const BookDownloadUpdate&)> onUpdate) {
        return QObject::connect(m_repository.get(), &LibraryRepository::downloadUpdated, context,
                                std::move(onUpdate));
    }

private:
    std::shared_ptr<LibraryRepository> m_repository;
};

class GetActiveDownloadsUseCase {
public:
    explicit GetActiveDownloadsUseCase(std::shared_ptr<LibraryRepository> repository)
        : m_repository(std::move(repository)) {}
    [[nodiscard]] QList<BookDownloadUpdate> call() const { return m_repository->activeDownloads(); }

private:
    std::shared_ptr<LibraryRepository> m_repository;
};

class RedeemAccessCodeUseCase {
public:
    explicit RedeemAccessCodeUseCase(std::shared_ptr<LibraryRepository> repository)
        : m_repository(std::move(repository)) {}
    // A refused code surfaces as an AccessCodeException from the awaited task; an accepted one may
    // still yield an empty optional.
    QCoro::Task<std::optional<BookEntity>> call(QString code) {
        return m_repository->redeemAccessCode(std::move(code));
    }

private:
    std::shared_ptr<LibraryRepository> m_repository;
};
