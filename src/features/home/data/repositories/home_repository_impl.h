#pragma once

#include "features/home/domain/repositories/home_repository.h"

#include <QDateTime>

#include <functional>
#include <memory>

class BookAssetDownloadService;
class CurrentSessionService;
class GetCachedLibraryBooksUseCase;
class GetLibraryBooksUseCase;
struct UserAccountEntity;

class HomeRepositoryImpl : public HomeRepository {
public:
    // When the user's copy of a book was installed; nothing when unknown.
    using InstalledAt =
        std::function<QCoro::Task<std::optional<QDateTime>>(QString userId, QString bookId)>;

    HomeRepositoryImpl(std::shared_ptr<CurrentSessionService> session,
                       std::shared_ptr<GetLibraryBooksUseCase> libraryBooks,
                       std::shared_ptr<GetCachedLibraryBooksUseCase> sharedBooks,
                       InstalledAt installedAt);
    HomeRepositoryImpl(std::shared_ptr<CurrentSessionService> session,
                       std::shared_ptr<GetLibraryBooksUseCase> libraryBooks,
                       std::shared_ptr<GetCachedLibraryBooksUseCase> sharedBooks,
                       const std::shared_ptr<BookAssetDownloadService>& downloads);

    QCoro::Task<ApiResult<HomeOverviewEntity>> getOverview() override;
    QCoro::Task<ApiResult<HomeOverviewEntity>> getOverviewFromLibrary() override;

    // The first word of a full name; empty for a blank name.
    [[nodiscard]] static QString firstNameOf(const QString& fullName);
    // The book read furthest among those partly read and still openable.
    [[nodiscard]] static std::optional<BookEntity>
    continueReadingOf(const QList<BookEntity>& books);

private:
    QCoro::Task<ApiResult<HomeOverviewEntity>> build(UserAccountEntity account,
                                                     QList<BookEntity> books);

    std::shared_ptr<CurrentSessionService> m_session;
    std::shared_ptr<GetLibraryBooksUseCase> m_libraryBooks;
    std::shared_ptr<GetCachedLibraryBooksUseCase> m_sharedBooks;
    InstalledAt m_installedAt;
};
