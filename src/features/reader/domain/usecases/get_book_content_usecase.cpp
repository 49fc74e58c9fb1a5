/*
 * Resolves a book id into what the reader opens, in one of two shapes. An installed book gets its
 * index path, folder, page count, contents and saved page, fetched from the repository one after
 * another. A book that is not installed gets only its remote URL and saved page, and only when it
 * has remote content and the connectivity check says online. Every other case ends in one of the
 * two exceptions.
 */
#include "features/reader/domain/usecases/get_book_content_usecase.h"

#include "core/services/connectivity/connectivity_service.h"

GetBookContentUseCase::GetBookContentUseCase(std::shared_ptr<ReaderRepository> repository,
                                             std::shared_ptr<ConnectivityService> connectivity)
    : m_repository(std::move(repository))
    , m_connectivity(std::move(connectivity)) {}

QCoro::Task<std::optional<ReaderBookContent>> GetBookContentUseCase::call(QString bookId) {
    auto finding = m_repository->getBook(bookId);
    std::optional<BookEntity> book = co_await std::move(finding);
    if (!book) {
        co_return std::nullopt;
    }

    // Any status other than downloaded takes this branch.
    if (book->downloadStatus != BookDownloadStatus::downloaded) {
        if (book->hasRemoteContent()) {
            auto checking = m_connectivity->isOnline();
            const bool online = co_await std::move(checking);
            if (online) {
                auto reading = m_repository->getLastPage(bookId);
                const std::optional<int> saved = co_await std::move(reading);
                ReaderBookContent content;
                content.book = *book;
                content.remoteUrl = book->remoteContentUrl;
                // Unlike the local branch, a saved 0 or negative page is passed on unchanged here;
                // the cubit raises it to 1.
                content.startPage = saved.value_or(1);
                co_return content;
            }
        }
        // Offline, or with no remote content at all: the book's own test picks which of the two
        // errors is thrown, so the screen can tell a missing download from content that does not
        // exist.
        if (book->hasNoUsableContent()) {
            throw BookContentUnavailableException();
        }
        throw BookNotDownloadedException();
    }

    // These awaits run in sequence. A throw from any of them leaves call() and reaches the caller
    // uncaught.
    auto reading = m_repository->getLastPage(bookId);
    const std::optional<int> saved = co_await std::move(reading);
    auto resolving = m_repository->getLocalContentPath(bookId);
    std::optional<QString> path = co_await std::move(resolving);
    auto locating = m_repository->getLocalContentFolder(bookId);
    std::optional<QString> folder = co_await std::move(locating);
    auto counting = m_repository->getTotalPages();
    const int total = co_await std::move(counting);
    auto listing = m_repository->getTableOfContents();
    QList<ReaderTocEntry> contents = co_await std::move(listing);

    ReaderBookContent content;
    content.book = *book;
    content.localPath = std::move(path);
    content.localFolder = std::move(folder);
    content.totalPages = total;
    content.tableOfContents = std::move(contents);
    // An installed book reopens where the reader left it; the reader moves there once the
    // book has loaded.
    content.startPage = std::max(1, saved.value_or(1));
    co_return content;
}
