#pragma once

#include "features/home/domain/usecases/get_home_overview_usecase.h"
#include "features/home/presentation/cubit/home_state.h"
#include "features/library/domain/usecases/library_usecases.h"

#include <QObject>
#include <QQmlEngine>

#include <chrono>
#include <memory>

class ConnectivityService;
class ConnectivityStream;
class SingleShotTimer;
class TimerFactory;

// The home screen's state holder: builds the overview, folds download updates into the user's
// books and tells the screen about the connection (offline, then syncing for two seconds).
class HomeCubit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained through HomeCubitHost")
    Q_PROPERTY(HomeState state READ state NOTIFY stateChanged)
public:
    static constexpr std::chrono::milliseconds syncingBannerTime{2000};

    struct UseCases {
        std::shared_ptr<DownloadBookUseCase> downloadBook;
        std::shared_ptr<GetActiveDownloadsUseCase> activeDownloads;
        std::shared_ptr<GetHomeOverviewUseCase> overview;
        std::shared_ptr<RebuildHomeOverviewUseCase> rebuildOverview;
        std::shared_ptr<WatchDownloadsUseCase> watchDownloads;
    };

    // timers: the clock of the syncing banner (null: the system clock).
    HomeCubit(std::shared_ptr<ConnectivityService> connectivity, UseCases useCases,
              const std::shared_ptr<TimerFactory>& timers = {}, QObject* parent = nullptr);
    ~HomeCubit() override;

    [[nodiscard]] const HomeState& state() const { return m_state; }
    [[nodiscard]] bool isClosed() const { return m_closed; }

    QCoro::Task<> loadOverview();
    // Continue reading, recent downloads and the books again from the shared book list, without
    // the loading state and without a server call (back from the reader, a download finished,
    // the screen shown again). Only while the state is a success.
    QCoro::Task<> rebuildOverview();
    Q_INVOKABLE void downloadBook(const QString& bookId);
    // Ends both subscriptions and the banner's timer; nothing is published afterwards.
    Q_INVOKABLE void close();

    // For QML: start the asynchronous operations.
    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void startRebuild();

    void handleDownloadUpdate(const BookDownloadUpdate& update);
    void handleConnectivity(bool online);

Q_SIGNALS:
    void stateChanged();

private:
    void emitState(HomeState state);
    void replaceBooks(const QString& bookId,
                      const std::function<BookEntity::Changes(const BookEntity&)>& changesFor);

    std::shared_ptr<ConnectivityService> m_connectivity;
    UseCases m_useCases;
    HomeState m_state;
    bool m_closed = false;
    // A newer load or rebuild makes the answers of older ones stale.
    quint64 m_generation = 0;
    // Updates that arrive while a rebuild reads the shared list are applied again to its result.
    std::optional<QList<BookDownloadUpdate>> m_updatesDuringRebuild;
    std::unique_ptr<SingleShotTimer> m_syncingTimer;
    std::unique_ptr<ConnectivityStream> m_connectivityStream;
    QMetaObject::Connection m_downloadConnection;
};
