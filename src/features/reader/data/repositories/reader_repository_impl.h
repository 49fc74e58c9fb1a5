/*
 * Declares the data-layer reader repository. It is built from four shared services that it holds
 * for its whole life: download state, the current session, key-value storage and the library's
 * book list. One private helper picks the per-user slot that keys both reading positions and
 * install folders.
 */
#pragma once

#include "features/reader/domain/repositories/reader_book_lookup.h"
#include "features/reader/domain/repositories/reader_repository.h"

#include <memory>

class BookAssetDownloadService;
class CurrentSessionService;
class LocalStorageService;

// Reading positions in the key-value store (one per user and book, see ReadingPositionKeys),
// mirrored into the library's book list.
class ReaderRepositoryImpl : public ReaderRepository {
public:
    ReaderRepositoryImpl(std::shared_ptr<BookAssetDownloadService> downloads,
                         std::shared_ptr<CurrentSessionService> session,
                         std::shared_ptr<LocalStorageService> storage,
                         std::shared_ptr<ReaderBookLookup> books);

    QCoro::Task<std::optional<BookEntity>> getBook(QString bookId) override;
    QCoro::Task<std::optional<int>> getLastPage(QString bookId) override;
    QCoro::Task<std::optional<QString>> getLocalContentPath(QString bookId) override;
    QCoro::Task<std::optional<QString>> getLocalContentFolder(QString bookId) override;
    QCoro::Task<int> getTotalPages() override;
    QCoro::Task<QList<ReaderTocEntry>> getTableOfContents() override;
    QCoro::Task<> saveProgress(QString bookId, int page, int total) override;

private:
    // Account id of the current session, or "guest"; every per-user lookup in the implementation
    // goes through it.
    [[nodiscard]] QString userId() const;

    std::shared_ptr<BookAssetDownloadService> m_downloads;
    std::shared_ptr<CurrentSessionService> m_session;
    std::shared_ptr<LocalStorageService> m_storage;
    // Shared with the library, so progress written back through replace changes the same list the
    // library reads.
    std::shared_ptr<ReaderBookLookup> m_books;
};
