#pragma once

#include "features/library/domain/usecases/library_usecases.h"
#include "features/library/presentation/cubit/library_books_model.h"
#include "features/library/presentation/cubit/library_state.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>

class ConnectivityService;
class ConnectivityStream;

// The library screen's state holder: loads the books (cached ones first), filters and sorts
// them, and folds download updates into them, writing each change back into the shared store.
class LibraryCubit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the service registry")
    Q_PROPERTY(LibraryState state READ state NOTIFY stateChanged)
    // The visible books of the last success state, row by row for the grid.
    Q_PROPERTY(LibraryBooksModel* visibleBooks READ visibleBooksModel CONSTANT)
public:
    struct UseCases {
        std::shared_ptr<DownloadBookUseCase> downloadBook;
        std::shared_ptr<GetActiveDownloadsUseCase> activeDownloads;
        std::shared_ptr<GetCachedLibraryBooksUseCase> cachedBooks;
        std::shared_ptr<GetLastSyncedAtUseCase> lastSyncedAt;
        std::shared_ptr<GetLibraryBooksUseCase> libraryBooks;
        std::shared_ptr<RemoveDownloadUseCase> removeDownload;
        std::shared_ptr<WatchDownloadsUseCase> watchDownloads;
    };

    LibraryCubit(std::shared_ptr<ConnectivityService> connectivity, UseCases useCases,
                 QObject* parent = nullptr);
    ~LibraryCubit() override;

    [[nodiscard]] const LibraryState& state() const { return m_state; }
    [[nodiscard]] bool isClosed() const { return m_closed; }
    [[nodiscard]] LibraryBooksModel* visibleBooksModel() { return &m_visibleBooks; }

    QCoro::Task<> loadBooks();
    QCoro::Task<> refresh();
    QCoro::Task<> removeDownload(QString bookId);
    Q_INVOKABLE void updateSearchQuery(const QString& text);
    Q_INVOKABLE void selectTag(const QString& tag);
    // option: a LibrarySort.Option (QML hands enums over as numbers); others are the default.
    Q_INVOKABLE void changeSort(int option);
    Q_INVOKABLE void downloadBook(const QString& bookId);
    Q_INVOKABLE void retryDownload(const QString& bookId);
    // Ends both subscriptions; nothing is published afterwards.
    Q_INVOKABLE void close();

    // For QML: start the asynchronous operations.
    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void startRefresh();
    Q_INVOKABLE void startRemoveDownload(const QString& bookId);

    void handleDownloadUpdate(const BookDownloadUpdate& update);

Q_SIGNALS:
    void stateChanged();

private:
    void emitState(LibraryState state);
    void publishSuccess();
    void publishError(const Failure& failure);
    void applyChange(const QString& bookId, const BookEntity::Changes& changes);
    [[nodiscard]] std::optional<BookEntity> currentBook(const QString& bookId) const;
    void onConnectivity(bool online);

    std::shared_ptr<ConnectivityService> m_connectivity;
    UseCases m_useCases;
    LibraryState m_state;
    LibraryBooksModel m_visibleBooks;
    QList<BookEntity> m_books;
    LibraryFilters m_filters;
    bool m_wentOffline = false;
    bool m_closed = false;
    std::unique_ptr<ConnectivityStream> m_connectivityStream;
    QMetaObject::Connection m_downloadConnection;
};
