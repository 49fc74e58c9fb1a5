/*
 * Keeps the library's book list and publishes it as LibraryState. loadBooks shows cached books at
 * once when there are any, then replaces them with the fetched list; refresh only fetches. Every
 * success goes through publishSuccess, which filters m_books with m_filters; emitState then pushes
 * the visible books into the grid model before emitting stateChanged. Download updates, the
 * active-downloads list and the download actions each edit one book through applyChange and
 * republish. After close, resumed coroutines stop at their check and emitState drops everything.
 */
#include "features/library/presentation/cubit/library_cubit.h"

#include "core/services/connectivity/connectivity_service.h"
#include "core/utils/fire_and_forget.h"
#include "features/library/domain/entities/book_download_changes.h"

#include <QPointer>

LibraryCubit::LibraryCubit(std::shared_ptr<ConnectivityService> connectivity, UseCases useCases,
                           QObject* parent)
    : QObject(parent)
    , m_connectivity(std::move(connectivity))
    , m_useCases(std::move(useCases)) {
    // Without a connectivity service there is no stream, so coming back online never starts a
    // refresh.
    if (m_connectivity) {
        m_connectivityStream = m_connectivity->onStatusChanged();
        connect(m_connectivityStream.get(), &ConnectivityStream::statusChanged, this,
                &LibraryCubit::onConnectivity);
    }
    // The connection is kept so that close can cut this subscription; the lambda captures this.
    m_downloadConnection = m_useCases.watchDownloads->call(
        this, [this](const BookDownloadUpdate& update) { handleDownloadUpdate(update); });
}

LibraryCubit::~LibraryCubit() {
    close();
}

void LibraryCubit::close() {
    m_closed = true;
    QObject::disconnect(m_downloadConnection);
    m_connectivityStream.reset();
}

void LibraryCubit::emitState(LibraryState state) {
    // Equal states are dropped, so a republish with nothing changed emits nothing and leaves the
    // grid untouched.
    if (m_closed || state == m_state) {
        return;
    }
    m_state = std::move(state);
    // Only Success carries books; Loading, Empty and Error leave the grid model with its last
    // rows.
    if (m_state.kind == LibraryState::Kind::Success) {
        m_visibleBooks.setBooks(m_state.visibleBooks);
    }
    Q_EMIT stateChanged();
}

void LibraryCubit::publishSuccess() {
    LibraryState state;
    state.kind = LibraryState::Kind::Success;
    state.allBooks = m_books;
    state.visibleBooks = filterLibraryBooks(m_books, m_filters);
    state.filters = m_filters;
    state.lastSyncedAt = m_useCases.lastSyncedAt->call();
    emitState(std::move(state));
}

void LibraryCubit::publishError(const Failure& failure) {
    LibraryState error;
    error.kind = LibraryState::Kind::Error;
    error.errorMessage = failure.message();
    error.errorFailureKind = failure.kind();
    emitState(std::move(error));
}

QCoro::Task<> LibraryCubit::loadBooks() {
    QPointer<LibraryCubit> self(this);
    const QList<BookEntity> cached = m_useCases.cachedBooks->call();
    // When cached books were shown, a failed fetch leaves them on screen instead of an Error, and
    // filters the user set meanwhile are kept.
    const bool showedCached = !cached.isEmpty();
    if (showedCached) {
        m_books = cached;
        m_filters = {};
        publishSuccess();
    } else {
        emitState(LibraryState{.kind = LibraryState::Kind::Loading});
    }
    auto loading = m_useCases.libraryBooks->call();
    const auto result = co_await std::move(loading);
    // The cubit may have been deleted or closed during the await; stopping here avoids touching it
    // or publishing after close.
    if (!self || m_closed) {
        co_return;
    }
    if (result.isFailure()) {
        if (!showedCached) {
            publishError(result.failure());
        }
        co_return;
    }
    m_books = result.data();
    if (!showedCached) {
        m_filters = {};
    }
    // An empty fetched list replaces any cached books with the Empty state.
    if (m_books.isEmpty()) {
        emitState(LibraryState{.kind = LibraryState::Kind::Empty});
        co_return;
    }
    publishSuccess();
    // Downloads that ran while the screen was away show their progress at once.
    for (const BookDownloadUpdate& update : m_useCases.activeDownloads->call()) {
        handleDownloadUpdate(update);
    }
}

QCoro::Task<> LibraryCubit::refresh() {
    QPointer<LibraryCubit> self(this);
    auto loading = m_useCases.libraryBooks->call();
    const auto result = co_await std::move(loading);
    if (!self || m_closed) {
        co_return;
    }
    if (result.isFailure()) {
        // A failed refresh keeps books already shown and shows an Error only when none were.
        if (m_state.kind != LibraryState::Kind::Success) {
            publishError(result.failure());
        }
        co_return;
    }
    m_books = result.data();
    if (m_books.isEmpty()) {
        emitState(LibraryState{.kind = LibraryState::Kind::Empty});
    } else {
        publishSuccess();
    }
}

void LibraryCubit::onConnectivity(bool online) {
    // Only going online after a reported drop refreshes; repeated online reports do nothing.
    if (!online) {
        m_wentOffline = true;
    } else if (m_wentOffline) {
        m_wentOffline = false;
        startRefresh();
    }
}

void LibraryCubit::updateSearchQuery(const QString& text) {
    m_filters.searchQuery = text;
    publishSuccess();
}

void LibraryCubit::selectTag(const QString& tag) {
    m_filters.selectedTag = tag;
    publishSuccess();
}

void LibraryCubit::changeSort(int option) {
    // Any number other than TitleAZ's value, including one out of range, becomes RecentlyAdded.
    m_filters.sort = option == int(LibrarySortOption::TitleAZ) ? LibrarySortOption::TitleAZ
                                                               : LibrarySortOption::RecentlyAdded;
    publishSuccess();
}

std::optional<BookEntity> LibraryCubit::currentBook(const QString& bookId) const {
    for (const BookEntity& book : m_books) {
        if (book.id == bookId) {
            return book;
        }
    }
    return std::nullopt;
}

void LibraryCubit::applyChange(const QString& bookId, const BookEntity::Changes& changes) {
    // Before any books are loaded a change is dropped, so an early download update cannot publish
    // an empty Success.
    if (m_books.isEmpty()) {
        return;
    }
    for (BookEntity& book : m_books) {
        if (book.id == bookId) {
            book = book.copyWith(changes);
            break;
        }
    }
    publishSuccess();
}

void LibraryCubit::handleDownloadUpdate(const BookDownloadUpdate& update) {
    // Updates for books not in the list are ignored; downloadChangesFor works from the book's
    // current values.
    const auto book = currentBook(update.bookId);
    if (!book) {
        return;
    }
    applyChange(update.bookId, downloadChangesFor(*book, update));
}

void LibraryCubit::downloadBook(const QString& bookId) {
    const auto book = currentBook(bookId);
    // A book already downloaded or downloading is not started again, so repeated taps start only
    // one download.
    if (!book || book->downloadStatus == BookDownloadStatus::downloaded ||
        book->downloadStatus == BookDownloadStatus::downloading) {
        return;
    }
    // Marked before the start: an update the start publishes at once (a failure) wins.
    BookEntity::Changes changes;
    changes.downloadStatus = BookDownloadStatus::downloading;
    changes.contentUnavailable = false;
    applyChange(bookId, changes);
    m_useCases.downloadBook->call(bookId);
}

// Unlike downloadBook there is no status check here; the download restarts whatever state the book
// is in.
void LibraryCubit::retryDownload(const QString& bookId) {
    BookEntity::Changes changes;
    changes.downloadStatus = BookDownloadStatus::downloading;
    changes.contentUnavailable = false;
    applyChange(bookId, changes);
    m_useCases.downloadBook->call(bookId);
}

QCoro::Task<> LibraryCubit::removeDownload(QString bookId) {
    QPointer<LibraryCubit> self(this);
    auto removing = m_useCases.removeDownload->call(bookId);
    co_await std::move(removing);
    if (!self || m_closed) {
        co_return;
    }
    // Applied only once the removal has finished, setting notDownloaded with progress back at 0.0.
    BookEntity::Changes changes;
    changes.downloadStatus = BookDownloadStatus::notDownloaded;
    changes.downloadProgress = 0.0;
    applyChange(bookId, changes);
}

void LibraryCubit::startLoad() {
    fireAndForget(loadBooks(), QStringLiteral("LIBRARY/cubit"), QStringLiteral("library load"));
}

void LibraryCubit::startRefresh() {
    fireAndForget(refresh(), QStringLiteral("LIBRARY/cubit"), QStringLiteral("library refresh"));
}

void LibraryCubit::startRemoveDownload(const QString& bookId) {
    fireAndForget(removeDownload(bookId), QStringLiteral("LIBRARY/cubit"),
                  QStringLiteral("removing a download"));
}
