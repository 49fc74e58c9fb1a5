#include "features/library/data/repositories/library_repository_impl.h"

#include "core/utils/log_categories.h"

#include "core/services/current_session_service.h"
#include "core/services/downloads/book_asset_download_service.h"
#include "core/utils/fire_and_forget.h"
#include "features/library/data/datasources/library_book_store.h"
#include "features/library/data/datasources/library_cache_datasource.h"
#include "features/library/data/datasources/library_remote_datasource.h"
#include "features/library/data/services/book_version_update_coordinator.h"
#include "features/library/domain/entities/book_download_changes.h"

#include <QCoro/QCoroSignal>
#include <QHash>
#include <QPointer>

LibraryRepositoryImpl::LibraryRepositoryImpl(std::shared_ptr<LibraryRemoteDatasource> remote,
                                             std::shared_ptr<LibraryCacheDatasource> cache,
                                             std::shared_ptr<BookAssetDownloadService> downloads,
                                             std::shared_ptr<CurrentSessionService> session,
                                             std::shared_ptr<BookVersionUpdateCoordinator> versions,
                                             std::shared_ptr<LibraryBookStore> store)
    : m_remote(std::move(remote))
    , m_cache(std::move(cache))
    , m_downloads(std::move(downloads))
    , m_session(std::move(session))
    , m_versions(std::move(versions))
    , m_store(std::move(store)) {
    // The user is read at the time of each event: updates of a previous user are not shown.
    connect(m_downloads.get(), &BookAssetDownloadService::updated, this,
            [this](const BookDownloadUpdate& update) {
                if (update.userId == currentUserId()) {
                    applyDownloadUpdate(update);
                    Q_EMIT downloadUpdated(update);
                }
            });
    if (m_versions) {
        connect(m_versions.get(), &BookVersionUpdateCoordinator::event, this,
                &LibraryRepository::bookVersionUpdated);
    }
}

QString LibraryRepositoryImpl::currentUserId() const {
    const auto& account = m_session->currentAccount();
    return account ? account->id : QString::fromLatin1(guestUserId);
}

bool LibraryRepositoryImpl::isCurrentUser(const QString& userId) const {
    return currentUserId() == userId;
}

namespace {

// The answer of a load whose user signed out meanwhile: nobody of that session is left to see it.
ApiResult<QList<BookEntity>> dropped() {
    return ApiResult<QList<BookEntity>>::failure(
        Failure(QStringLiteral("The library was loaded for another user."), FailureKind::unknown));
}

} // namespace

// Downloads go on while no library screen exists; the shared list follows them all the same, so
// a screen opened later starts from the true state.
void LibraryRepositoryImpl::applyDownloadUpdate(const BookDownloadUpdate& update) {
    if (const auto book = m_store->find(update.bookId)) {
        m_store->replaceBook(book->copyWith(downloadChangesFor(*book, update)));
    }
    if (update.phase == BookDownloadPhase::completed) {
        rememberDownloadState(update.userId, update.bookId, BookDownloadStatus::downloaded);
    }
}

QCoro::Task<ApiResult<QList<BookEntity>>> LibraryRepositoryImpl::getBooks() {
    const QString userId = currentUserId();
    std::shared_ptr<LibraryLoadFlight> flight = m_inFlight;
    if (!flight || flight->userId != userId) {
        flight = std::make_shared<LibraryLoadFlight>();
        flight->userId = userId;
        m_inFlight = flight;
        // Runs on by itself and publishes through the flight.
        fireAndForget(runLoad(flight), QStringLiteral("LIBRARY/repository"),
                      QStringLiteral("library load"));
    }
    if (!flight->result) {
        co_await qCoro(flight.get(), &LibraryLoadFlight::finished);
    }
    ApiResult<QList<BookEntity>> shared = *flight->result;
    co_return shared;
}

QCoro::Task<> LibraryRepositoryImpl::runLoad(std::shared_ptr<LibraryLoadFlight> flight) {
    QPointer<LibraryRepositoryImpl> self(this);
    std::optional<ApiResult<QList<BookEntity>>> result;
    try {
        auto loading = _loadBooks(flight->userId);
        result = co_await std::move(loading);
    } catch (...) {
        // Everyone waiting on the flight must get an answer, never wait for ever.
        result =
            ApiResult<QList<BookEntity>>::failure(*failureFromException(std::current_exception()));
    }
    if (self && m_inFlight == flight) {
        m_inFlight.reset();
    }
    flight->result = std::move(result);
    Q_EMIT flight->finished();
}

QList<BookEntity> LibraryRepositoryImpl::peekCachedBooks() {
    if (m_store->isEmpty()) {
        const QString userId = currentUserId();
        QList<BookEntity> cached = m_cache->loadBooks(userId);
        // A download cached as running but without a job here was cut off (the program ended
        // or the user signed out): shown as running it could never be tapped again. A saved
        // partial download is resumed by the next load and reports its progress then.
        for (BookEntity& book : cached) {
            if (book.downloadStatus == BookDownloadStatus::downloading &&
                !m_downloads->isDownloading(userId, book.id)) {
                BookEntity::Changes changes;
                changes.downloadStatus = BookDownloadStatus::notDownloaded;
                book = book.copyWith(changes);
            }
        }
        if (!cached.isEmpty()) {
            m_store->replaceLibraryBooks(cached);
        }
    }
    return m_store->books();
}

std::optional<QDateTime> LibraryRepositoryImpl::lastSyncedAt() const {
    return m_cache->lastSyncedAt(currentUserId());
}

QCoro::Task<ApiResult<QList<BookEntity>>> LibraryRepositoryImpl::_loadBooks(QString userId) {
    QPointer<LibraryRepositoryImpl> self(this);
    (void)peekCachedBooks();
    std::exception_ptr error;
    try {
        auto fetching = m_remote->getMyBooks();
        const QList<BookEntity> serverBooks = co_await std::move(fetching);
        if (!self || !isCurrentUser(userId)) {
            co_return dropped();
        }
        m_store->mergeLibraryBooks(serverBooks);
        auto checking = _installedBooks(userId);
        const InstalledBooks installed = co_await std::move(checking);
        if (!self || !isCurrentUser(userId)) {
            co_return dropped();
        }
        auto reconciling = _reconcileBookVersions(serverBooks, installed.installed, userId);
        const bool upgraded = co_await std::move(reconciling);
        if (!self || !isCurrentUser(userId)) {
            co_return dropped();
        }
        if (upgraded) {
            auto applying = _applyLocalDownloadState(userId);
            co_await std::move(applying);
            if (!self || !isCurrentUser(userId)) {
                co_return dropped();
            }
        } else {
            _applyInstalled(userId, installed);
        }
        const QList<BookEntity> books = m_store->books();
        auto saving = m_cache->saveBooks(userId, books);
        co_await std::move(saving);
        co_return ApiResult<QList<BookEntity>>::success(books);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || !isCurrentUser(userId)) {
        co_return dropped();
    }
    auto falling = _fallbackToCacheOrFail(*failureFromException(error), userId);
    co_return co_await std::move(falling);
}

QCoro::Task<ApiResult<QList<BookEntity>>>
LibraryRepositoryImpl::_fallbackToCacheOrFail(Failure failure, QString userId) {
    if (m_store->isEmpty()) {
        co_return ApiResult<QList<BookEntity>>::failure(failure);
    }
    QPointer<LibraryRepositoryImpl> self(this);
    try {
        auto applying = _applyLocalDownloadState(userId);
        co_await std::move(applying);
    } catch (...) { // NOLINT(bugprone-empty-catch): the stored list is still worth showing
        // with its previous download state.
    }
    if (!self) {
        co_return ApiResult<QList<BookEntity>>::failure(failure);
    }
    if (!isCurrentUser(userId)) {
        co_return dropped();
    }
    co_return ApiResult<QList<BookEntity>>::success(m_store->books());
}

QCoro::Task<LibraryRepositoryImpl::InstalledBooks>
LibraryRepositoryImpl::_installedBooks(QString userId) {
    InstalledBooks result;
    QStringList ids;
    const QList<BookEntity> books = m_store->books();
    ids.reserve(books.size());
    result.asked.reserve(books.size());
    for (const BookEntity& book : books) {
        ids.append(book.id);
        result.asked.insert(book.id);
    }
    auto downloads = m_downloads;
    auto checking = downloads->downloadedAmong(userId, ids);
    result.installed = co_await std::move(checking);
    co_return result;
}

QCoro::Task<bool> LibraryRepositoryImpl::_reconcileBookVersions(
    QList<BookEntity> serverBooks, QHash<QString, BookDownloadManifest> installed, QString userId) {
    QPointer<LibraryRepositoryImpl> self(this);
    auto versions = m_versions;
    bool upgraded = false;
    for (const BookEntity& book : serverBooks) {
        if (!self || !isCurrentUser(userId)) {
            co_return upgraded;
        }
        const QString version = book.contentVersion.value_or(QString());
        const auto found = installed.constFind(book.id);
        if (version.trimmed().isEmpty() || found == installed.constEnd() ||
            found->bookVersion == version || !versions) {
            continue;
        }
        upgraded = true;
        auto upgrading = versions->upgrade(book, version, userId);
        co_await std::move(upgrading);
    }
    co_return upgraded;
}

QCoro::Task<> LibraryRepositoryImpl::_applyLocalDownloadState(QString userId) {
    QPointer<LibraryRepositoryImpl> self(this);
    auto checking = _installedBooks(userId);
    const InstalledBooks installed = co_await std::move(checking);
    if (!self || !isCurrentUser(userId)) {
        co_return;
    }
    _applyInstalled(userId, installed);
}

void LibraryRepositoryImpl::_applyInstalled(const QString& userId, const InstalledBooks& books) {
    // Only a job that really runs keeps a book's running state: "downloading" without one is a
    // download that was cut off (program closed, sign-out) and would never move again. An
    // installed book shows as installed even while its new version downloads. Only the two
    // fields computed here are taken over, and only for the books the disk was asked about, so
    // updates made meanwhile survive.
    const QHash<QString, BookDownloadManifest>& installed = books.installed;
    QList<BookEntity> updated = m_store->books();
    for (BookEntity& book : updated) {
        if (!books.asked.contains(book.id)) {
            continue;
        }
        const auto found = installed.constFind(book.id);
        const bool isInstalled = found != installed.constEnd();
        if (!isInstalled && m_downloads->isDownloading(userId, book.id)) {
            continue;
        }
        BookEntity::Changes changes;
        changes.downloadStatus =
            isInstalled ? BookDownloadStatus::downloaded : BookDownloadStatus::notDownloaded;
        changes.totalBytes =
            isInstalled ? found->totalBytes.value_or(book.totalBytes) : book.totalBytes;
        book = book.copyWith(changes);
    }
    m_store->replaceLibraryBooks(updated);
    _resumeInterruptedDownloads(userId);
}

void LibraryRepositoryImpl::_resumeInterruptedDownloads(const QString& userId) {
    QList<BookAssetDownloadService::ResumeItem> items;
    items.reserve(m_store->books().size());
    for (const BookEntity& book : m_store->books()) {
        items.append({book.id, book.contentVersion, book.downloadUrl.value_or(QString())});
    }
    auto resuming = m_downloads->resumeInterrupted(userId, std::move(items));
    Q_UNUSED(resuming); // runs on by itself
}

void LibraryRepositoryImpl::startDownload(const QString& bookId) {
    const auto book = m_store->find(bookId);
    const QString url = book ? book->downloadUrl.value_or(QString()) : QString();
    const std::optional<QString> version = book ? book->contentVersion : std::nullopt;
    m_downloads->start(bookId, version, url, currentUserId());
}

QCoro::Task<> LibraryRepositoryImpl::removeDownload(QString bookId) {
    QPointer<LibraryRepositoryImpl> self(this);
    auto downloads = m_downloads;
    const QString userId = currentUserId();
    auto removing = downloads->removeDownload(userId, bookId);
    co_await std::move(removing);
    if (self) {
        rememberDownloadState(userId, bookId, BookDownloadStatus::notDownloaded);
    }
}

// The cached list shows before the server answers, so it follows downloads finished or removed
// since the last load: otherwise an installed book would offer its download again meanwhile.
void LibraryRepositoryImpl::rememberDownloadState(const QString& userId, const QString& bookId,
                                                  BookDownloadStatus status) {
    const auto known = m_store->find(bookId);
    if (userId != currentUserId() || !known) {
        return;
    }
    BookEntity::Changes changes;
    changes.downloadStatus = status;
    changes.downloadProgress = status == BookDownloadStatus::downloaded ? 1.0 : 0.0;
    // The shared list follows a removal too: no download update announces one.
    if (status == BookDownloadStatus::notDownloaded) {
        m_store->replaceBook(known->copyWith(changes));
    }
    QList<BookEntity> books = m_store->books();
    for (BookEntity& book : books) {
        if (book.id == bookId) {
            book = book.copyWith(changes);
        }
    }
    auto saving = m_cache->updateBooks(userId, std::move(books));
    Q_UNUSED(saving); // written in call order with every other store write
}

QList<BookDownloadUpdate> LibraryRepositoryImpl::activeDownloads() const {
    return m_downloads->activeDownloadsFor(currentUserId());
}

QCoro::Task<std::optional<BookEntity>> LibraryRepositoryImpl::redeemAccessCode(QString code) {
    QPointer<LibraryRepositoryImpl> self(this);
    auto remote = m_remote;
    std::optional<BookEntity> redeemed;
    std::optional<Failure> refused;
    try {
        auto redeeming = remote->redeemCode(code.trimmed());
        redeemed = co_await std::move(redeeming);
    } catch (const Failure& failure) {
        refused = failure;
    }
    if (refused) {
        throw AccessCodeException(refused->message(), refused->kind());
    }
    if (!self) {
        co_return redeemed;
    }

    // The code is redeemed whatever happens to this refresh.
    const QString userId = currentUserId();
    try {
        auto fetching = remote->getMyBooks();
        const QList<BookEntity> serverBooks = co_await std::move(fetching);
        if (!self || !isCurrentUser(userId)) {
            co_return redeemed;
        }
        m_store->mergeLibraryBooks(serverBooks);
        auto applying = _applyLocalDownloadState(userId);
        co_await std::move(applying);
        if (!self || !isCurrentUser(userId)) {
            co_return redeemed;
        }
        auto saving = m_cache->saveBooks(userId, m_store->books());
        co_await std::move(saving);
    } catch (...) {
        qCInfo(lcLibrary).noquote() << "the library was not refreshed after a redeemed code";
    }
    if (!self || !redeemed) {
        co_return redeemed;
    }
    if (const auto stored = m_store->find(redeemed->id)) {
        co_return stored;
    }
    co_return redeemed;
}
