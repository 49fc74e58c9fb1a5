#pragma once

#include "core/services/downloads/book_install_store.h"
#include "features/library/domain/repositories/library_repository.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <memory>

class BookAssetDownloadService;
class BookVersionUpdateCoordinator;
class CurrentSessionService;
class LibraryBookStore;
class LibraryCacheDatasource;
class LibraryRemoteDatasource;

// One library load shared by every caller of the same user that asks while it runs.
class LibraryLoadFlight : public QObject {
    Q_OBJECT
public:
    QString userId;
    std::optional<ApiResult<QList<BookEntity>>> result;
Q_SIGNALS:
    void finished();
};

// Fetches the library, merges it with what the device knows (download state, reading position,
// progress), upgrades installed books whose content version changed, caches the list per user
// and falls back to that copy while the server cannot be reached.
class LibraryRepositoryImpl : public LibraryRepository {
    Q_OBJECT
public:
    static constexpr auto guestUserId = "guest";

    LibraryRepositoryImpl(std::shared_ptr<LibraryRemoteDatasource> remote,
                          std::shared_ptr<LibraryCacheDatasource> cache,
                          std::shared_ptr<BookAssetDownloadService> downloads,
                          std::shared_ptr<CurrentSessionService> session,
                          std::shared_ptr<BookVersionUpdateCoordinator> versions,
                          std::shared_ptr<LibraryBookStore> store);

    QCoro::Task<ApiResult<QList<BookEntity>>> getBooks() override;
    [[nodiscard]] QList<BookEntity> peekCachedBooks() override;
    [[nodiscard]] std::optional<QDateTime> lastSyncedAt() const override;
    void startDownload(const QString& bookId) override;
    QCoro::Task<> removeDownload(QString bookId) override;
    [[nodiscard]] QList<BookDownloadUpdate> activeDownloads() const override;
    QCoro::Task<std::optional<BookEntity>> redeemAccessCode(QString code) override;

private:
    [[nodiscard]] QString currentUserId() const;
    QCoro::Task<> runLoad(std::shared_ptr<LibraryLoadFlight> flight);
    // Every step that follows an await first checks that the user it started for is still the
    // current one: a previous user's answer never reaches the store or another user's cache.
    QCoro::Task<ApiResult<QList<BookEntity>>> _loadBooks(QString userId);
    QCoro::Task<ApiResult<QList<BookEntity>>> _fallbackToCacheOrFail(Failure failure,
                                                                     QString userId);
    // The books of the shared list when the disk was asked, and the installed ones among them
    // with their manifests.
    struct InstalledBooks {
        QSet<QString> asked;
        QHash<QString, BookDownloadManifest> installed;
    };
    // One trip to the disk for the whole list: a library holds thousands of books.
    QCoro::Task<InstalledBooks> _installedBooks(QString userId);
    // Answers whether an upgrade was started (the install state may then have moved).
    QCoro::Task<bool> _reconcileBookVersions(QList<BookEntity> serverBooks,
                                             QHash<QString, BookDownloadManifest> installed,
                                             QString userId);
    QCoro::Task<> _applyLocalDownloadState(QString userId);
    // What _installedBooks answered, with no await since.
    void _applyInstalled(const QString& userId, const InstalledBooks& books);
    void _resumeInterruptedDownloads(const QString& userId);
    [[nodiscard]] bool isCurrentUser(const QString& userId) const;
    void applyDownloadUpdate(const BookDownloadUpdate& update);
    void rememberDownloadState(const QString& userId, const QString& bookId,
                               BookDownloadStatus status);

    std::shared_ptr<LibraryRemoteDatasource> m_remote;
    std::shared_ptr<LibraryCacheDatasource> m_cache;
    std::shared_ptr<BookAssetDownloadService> m_downloads;
    std::shared_ptr<CurrentSessionService> m_session;
    std::shared_ptr<BookVersionUpdateCoordinator> m_versions;
    std::shared_ptr<LibraryBookStore> m_store;
    std::shared_ptr<LibraryLoadFlight> m_inFlight;
};
