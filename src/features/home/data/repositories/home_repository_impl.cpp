/*
 * Assembles the home screen overview for the signed-in account: the first name, the book to
 * continue reading, the most recently installed books and the whole library. getOverview loads the
 * library through its use case and fails as that load fails; getOverviewFromLibrary uses the
 * cached list. Both fail as unauthorized when no account is signed in, and otherwise share build,
 * which asks the install time of each downloaded book in turn.
 */
#include "features/home/data/repositories/home_repository_impl.h"

#include "core/services/current_session_service.h"
#include "core/services/downloads/book_asset_download_service.h"
#include "features/library/domain/usecases/library_usecases.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Returned by both entry points when no account is signed in, before any book is loaded.
ApiResult<HomeOverviewEntity> signedOut() {
    return ApiResult<HomeOverviewEntity>::failure(
        Failure(QStringLiteral("Please sign in again to see your home screen."),
                FailureKind::unauthorized));
}

} // namespace

HomeRepositoryImpl::HomeRepositoryImpl(std::shared_ptr<CurrentSessionService> session,
                                       std::shared_ptr<GetLibraryBooksUseCase> libraryBooks,
                                       std::shared_ptr<GetCachedLibraryBooksUseCase> sharedBooks,
                                       InstalledAt installedAt)
    : m_session(std::move(session))
    , m_libraryBooks(std::move(libraryBooks))
    , m_sharedBooks(std::move(sharedBooks))
    , m_installedAt(std::move(installedAt)) {}

// Adapts the download service to InstalledAt; the lambda holds a copy of the shared pointer, so
// the service lives as long as the repository.
HomeRepositoryImpl::HomeRepositoryImpl(std::shared_ptr<CurrentSessionService> session,
                                       std::shared_ptr<GetLibraryBooksUseCase> libraryBooks,
                                       std::shared_ptr<GetCachedLibraryBooksUseCase> sharedBooks,
                                       const std::shared_ptr<BookAssetDownloadService>& downloads)
    : HomeRepositoryImpl(std::move(session), std::move(libraryBooks), std::move(sharedBooks),
                         [downloads](QString userId, QString bookId) {
                             return downloads->downloadedAt(std::move(userId), std::move(bookId));
                         }) {}

QString HomeRepositoryImpl::firstNameOf(const QString& fullName) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString trimmed = fullName.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    // Splits on runs of whitespace: "  first   second " gives "first".
    return trimmed.split(spaces, Qt::SkipEmptyParts).value(0);
}

std::optional<BookEntity> HomeRepositoryImpl::continueReadingOf(const QList<BookEntity>& books) {
    std::optional<BookEntity> best;
    for (const BookEntity& book : books) {
        const bool openable =
            book.downloadStatus == BookDownloadStatus::downloaded || book.hasRemoteContent();
        // Only books begun and not finished count: 0 and 1.0 are excluded, as is a book with
        // neither a download nor remote content.
        if (book.progressPercent <= 0.0 || book.progressPercent >= 1.0 || !openable) {
            continue;
        }
        // The strict comparison keeps the earlier of two books with equal progress.
        if (!best || book.progressPercent > best->progressPercent) {
            best = book;
        }
    }
    return best;
}

QCoro::Task<ApiResult<HomeOverviewEntity>> HomeRepositoryImpl::getOverview() {
    const auto& account = m_session->currentAccount();
    if (!account) {
        co_return signedOut();
    }
    // The account is copied before the suspension so build gets a value that does not depend on
    // what the session holds after resuming.
    const UserAccountEntity signedIn = *account;
    auto loading = m_libraryBooks->call();
    const ApiResult<QList<BookEntity>> books = co_await std::move(loading);
    if (books.isFailure()) {
        co_return ApiResult<HomeOverviewEntity>::failure(books.failure());
    }
    auto building = build(signedIn, books.data());
    co_return co_await std::move(building);
}

QCoro::Task<ApiResult<HomeOverviewEntity>> HomeRepositoryImpl::getOverviewFromLibrary() {
    const auto& account = m_session->currentAccount();
    if (!account) {
        co_return signedOut();
    }
    auto building = build(*account, m_sharedBooks->call());
    co_return co_await std::move(building);
}

QCoro::Task<ApiResult<HomeOverviewEntity>> HomeRepositoryImpl::build(UserAccountEntity account,
                                                                     QList<BookEntity> books) {
    HomeOverviewEntity overview;
    overview.firstName = firstNameOf(account.fullName);
    overview.continueReading = continueReadingOf(books);

    struct Installed {
        BookEntity book;
        std::optional<QDateTime> at;
    };
    QList<Installed> installed;
    for (const BookEntity& book : books) {
        if (book.downloadStatus != BookDownloadStatus::downloaded) {
            continue;
        }
        std::optional<QDateTime> at;
        try {
            // The books are asked one after another, each awaited before the next.
            auto asking = m_installedAt(account.id, book.id);
            at = co_await std::move(asking);
        } catch (...) { // NOLINT(bugprone-empty-catch): an unreadable record sorts the book
                        // with those of unknown time.
        }
        installed.append({book, at});
    }
    // Books with a time first, newest first; the others after them in the library's order.
    std::stable_sort(installed.begin(), installed.end(),
                     [](const Installed& a, const Installed& b) {
                         // For times t2 later than t1 and an untimed book u, the order becomes t2,
                         // t1, u whatever their library order.
                         if (a.at.has_value() != b.at.has_value()) {
                             return a.at.has_value();
                         }
                         return a.at.has_value() && *a.at > *b.at;
                     });
    for (const Installed& entry : installed) {
        // Only the first maxRecent entries of the sorted list are kept.
        if (overview.recentlyDownloaded.size() >= HomeOverviewEntity::maxRecent) {
            break;
        }
        overview.recentlyDownloaded.append(entry.book);
    }
    // Moved last because every earlier step reads books.
    overview.myBooks = std::move(books);
    co_return ApiResult<HomeOverviewEntity>::success(std::move(overview));
}
