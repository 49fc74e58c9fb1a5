/*
 * Answers the reader's questions about one book for whoever is signed in. Library records come
 * from the book lookup, install state and index paths from the download service, and saved pages
 * from the key-value store under a per-user key. Every per-user call goes through userId(), so a
 * signed-out session reads and writes the "guest" slot. saveProgress writes the store first and
 * then mirrors the percent and a page label into the lookup's copy of the book.
 */
#include "features/reader/data/repositories/reader_repository_impl.h"

#include "core/services/current_session_service.h"
#include "core/services/downloads/book_asset_download_service.h"
#include "core/services/downloads/book_install_store.h"
#include "core/services/downloads/download_support.h"
#include "core/services/storage/local_storage_service.h"
#include "features/reader/data/datasources/reading_position_keys.h"

ReaderRepositoryImpl::ReaderRepositoryImpl(std::shared_ptr<BookAssetDownloadService> downloads,
                                           std::shared_ptr<CurrentSessionService> session,
                                           std::shared_ptr<LocalStorageService> storage,
                                           std::shared_ptr<ReaderBookLookup> books)
    : m_downloads(std::move(downloads))
    , m_session(std::move(session))
    , m_storage(std::move(storage))
    , m_books(std::move(books)) {}

// With no session service or no signed-in account the id is "guest", so signed-out reading still
// has one slot of its own instead of failing.
QString ReaderRepositoryImpl::userId() const {
    const auto& account = m_session ? m_session->currentAccount() : std::nullopt;
    return account ? account->id : QStringLiteral("guest");
}

QCoro::Task<std::optional<BookEntity>> ReaderRepositoryImpl::getBook(QString bookId) {
    std::optional<BookEntity> book = m_books->find(bookId);
    if (!book) {
        co_return std::nullopt;
    }
    // The record's stored download status is replaced by what the download service finds for this
    // user at call time, so the result reflects the install as it is now.
    auto checking = m_downloads->isDownloaded(userId(), bookId);
    const bool installed = co_await std::move(checking);
    BookEntity::Changes changes;
    changes.downloadStatus =
        installed ? BookDownloadStatus::downloaded : BookDownloadStatus::notDownloaded;
    co_return book->copyWith(changes);
}

QCoro::Task<std::optional<int>> ReaderRepositoryImpl::getLastPage(QString bookId) {
    const std::optional<QString> stored =
        m_storage->getString(ReadingPositionKeys::key(userId(), bookId));
    if (!stored) {
        co_return std::nullopt;
    }
    bool ok = false;
    // Parsed as base 10, and text that is not a whole number, such as "12a", gives ok false and so
    // no page, as if none had been saved. A stored "0" or "-3" comes back as is; callers raise it
    // to at least 1.
    const int page = stored->toInt(&ok, 10);
    co_return ok ? std::optional<int>(page) : std::nullopt;
}

QCoro::Task<std::optional<QString>> ReaderRepositoryImpl::getLocalContentPath(QString bookId) {
    auto resolving = m_downloads->localIndexPath(userId(), bookId);
    const QString path = co_await std::move(resolving);
    // The download service signals "cannot resolve" with an empty path, which becomes nullopt
    // here.
    co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

QCoro::Task<std::optional<QString>> ReaderRepositoryImpl::getLocalContentFolder(QString bookId) {
    const QString user = userId();
    // Both ids are checked before they are made into parts of a folder path; an id that fails the
    // check yields nothing instead of a path.
    if (!DownloadSupport::isValidIdentifier(user) || !DownloadSupport::isValidIdentifier(bookId)) {
        co_return std::nullopt;
    }
    co_return BookInstallStore::bookFolder(user, bookId);
}

QCoro::Task<int> ReaderRepositoryImpl::getTotalPages() {
    co_return 1;
}

QCoro::Task<QList<ReaderTocEntry>> ReaderRepositoryImpl::getTableOfContents() {
    co_return QList<ReaderTocEntry>{};
}

QCoro::Task<> ReaderRepositoryImpl::saveProgress(QString bookId, int page, int total) {
    // The position is written before the book is looked up, so it is kept even when the library
    // list does not hold the book, as with the empty lookup.
    auto writing =
        m_storage->setString(ReadingPositionKeys::key(userId(), bookId), QString::number(page));
    co_await std::move(writing);
    const std::optional<BookEntity> book = m_books->find(bookId);
    if (!book) {
        co_return;
    }
    BookEntity::Changes changes;
    // A fraction, not a percent: page 30 of 120 gives 0.25. A total of 0 gives 0 instead of
    // dividing by zero.
    changes.progressPercent = total == 0 ? 0.0 : static_cast<double>(page) / total;
    // Stored in this one form; screens show it in the interface language.
    changes.lastPageLabel =
        std::optional<QString>(QStringLiteral("Page %1 of %2").arg(page).arg(total));
    // The copy with the new progress goes back into the shared list, where the library's book
    // entry is updated.
    m_books->replace(book->copyWith(changes));
}
