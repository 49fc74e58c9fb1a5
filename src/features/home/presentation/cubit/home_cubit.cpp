/*
 * Holds the home screen's HomeState and publishes each change through stateChanged. Changes come
 * from the overview load and rebuild coroutines, from download updates and from connectivity
 * changes. A generation counter makes each load or rebuild drop its result once a newer one has
 * started. A QPointer checks after every co_await that the cubit still exists. Download updates
 * patch the matching books in the success overview; a completed download also starts a rebuild,
 * and updates that arrive during a rebuild are replayed on its result. After close, emitState
 * publishes nothing.
 */
#include "features/home/presentation/cubit/home_cubit.h"

#include "core/network/timer_factory.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/utils/fire_and_forget.h"
#include "features/library/domain/entities/book_download_changes.h"

#include <QPointer>

using Banner = HomeStatus::ConnectivityBanner;

HomeCubit::HomeCubit(std::shared_ptr<ConnectivityService> connectivity, UseCases useCases,
                     const std::shared_ptr<TimerFactory>& timers, QObject* parent)
    : QObject(parent)
    , m_connectivity(std::move(connectivity))
    , m_useCases(std::move(useCases))
    , m_syncingTimer((timers ? timers : TimerFactory::system())->createTimer()) {
    // Without a connectivity service no banner changes arrive from a stream, and loadOverview
    // skips its online check.
    if (m_connectivity) {
        m_connectivityStream = m_connectivity->onStatusChanged();
        connect(m_connectivityStream.get(), &ConnectivityStream::statusChanged, this,
                &HomeCubit::handleConnectivity);
    }
    // The connection is kept so that close can cut it.
    if (m_useCases.watchDownloads) {
        m_downloadConnection = m_useCases.watchDownloads->call(
            this, [this](const BookDownloadUpdate& update) { handleDownloadUpdate(update); });
    }
}

HomeCubit::~HomeCubit() {
    // Ends the subscriptions and the timer even when close was never called.
    close();
}

void HomeCubit::close() {
    m_closed = true;
    QObject::disconnect(m_downloadConnection);
    m_connectivityStream.reset();
    if (m_syncingTimer) {
        m_syncingTimer->stop();
    }
}

void HomeCubit::emitState(HomeState state) {
    // Equal states are dropped so QML sees no needless change.
    if (m_closed || state == m_state) {
        return;
    }
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<> HomeCubit::loadOverview() {
    QPointer<HomeCubit> self(this);
    // Bumping the generation turns any load or rebuild still in flight stale.
    const quint64 generation = ++m_generation;
    // A load cancels the replay list of any rebuild in progress.
    m_updatesDuringRebuild.reset();
    emitState(HomeState::loading());
    auto loading = m_useCases.overview->call();
    const ApiResult<HomeOverviewEntity> result = co_await std::move(loading);
    if (!self || m_closed || generation != m_generation) {
        co_return;
    }
    if (result.isFailure()) {
        emitState(HomeState::error(result.failure()));
        co_return;
    }
    emitState(HomeState::success(result.data(), Banner::None));
    // Updates that arrived while the overview was built were dropped: running downloads show
    // their latest state at once.
    if (m_useCases.activeDownloads) {
        for (const BookDownloadUpdate& update : m_useCases.activeDownloads->call()) {
            handleDownloadUpdate(update);
        }
    }
    if (!m_connectivity) {
        co_return;
    }
    auto asking = m_connectivity->isOnline();
    const bool online = co_await std::move(asking);
    // Checked again after the second await: the online answer no longer applies after closing,
    // after a newer load, or when the state has stopped being a success.
    if (!self || m_closed || generation != m_generation || !m_state.isSuccess()) {
        co_return;
    }
    if (!online) {
        // Only an offline answer acts; an online answer leaves the banner at None.
        handleConnectivity(false);
    }
}

QCoro::Task<> HomeCubit::rebuildOverview() {
    // A rebuild only refreshes a success already shown; before the first load, or after an error,
    // it does nothing.
    if (!m_state.isSuccess() || !m_useCases.rebuildOverview) {
        co_return;
    }
    QPointer<HomeCubit> self(this);
    const quint64 generation = ++m_generation;
    // From here on, handleDownloadUpdate records each update it applies.
    m_updatesDuringRebuild.emplace();
    auto building = m_useCases.rebuildOverview->call();
    const ApiResult<HomeOverviewEntity> result = co_await std::move(building);
    if (!self || m_closed || generation != m_generation) {
        co_return;
    }
    const QList<BookDownloadUpdate> arrived =
        m_updatesDuringRebuild.value_or(QList<BookDownloadUpdate>{});
    m_updatesDuringRebuild.reset();
    // A failed rebuild (signed out meanwhile) leaves the last overview: the router is already
    // on its way to the welcome screen.
    if (!m_state.isSuccess() || result.isFailure()) {
        co_return;
    }
    HomeOverviewEntity overview = result.data();
    // The rebuild read the shared list before these updates were applied to it, so each one is
    // applied again; for example, a progress update for book b that arrived mid-rebuild patches b
    // in the fresh overview.
    for (const BookDownloadUpdate& update : arrived) {
        for (BookEntity& book : overview.myBooks) {
            if (book.id == update.bookId) {
                book = book.copyWith(downloadChangesFor(book, update));
            }
        }
    }
    // Keeps the banner now shown instead of resetting it.
    emitState(HomeState::success(std::move(overview), m_state.banner));
}

void HomeCubit::replaceBooks(
    const QString& bookId,
    const std::function<BookEntity::Changes(const BookEntity&)>& changesFor) {
    if (!m_state.isSuccess()) {
        return;
    }
    // Works on a copy and publishes a new state, so the current state is never changed in place.
    QList<BookEntity> books = m_state.overview.myBooks;
    bool found = false;
    for (BookEntity& book : books) {
        if (book.id == bookId) {
            book = book.copyWith(changesFor(book));
            found = true;
        }
    }
    // An id not in myBooks publishes nothing.
    if (!found) {
        return;
    }
    HomeState next = m_state;
    next.overview = m_state.overview.copyWith(std::move(books));
    emitState(std::move(next));
}

void HomeCubit::handleDownloadUpdate(const BookDownloadUpdate& update) {
    if (m_closed || !m_state.isSuccess()) {
        return;
    }
    // Recorded as well as applied, so a rebuild in flight can replay it on its result.
    if (m_updatesDuringRebuild) {
        m_updatesDuringRebuild->append(update);
    }
    // The same rule as the library and the shared book list, so both screens agree.
    replaceBooks(update.bookId,
                 [&update](const BookEntity& book) { return downloadChangesFor(book, update); });
    // A finished download can change continue reading and recent downloads, which only a rebuild
    // recomputes.
    if (update.phase == BookDownloadPhase::completed) {
        startRebuild();
    }
}

void HomeCubit::downloadBook(const QString& bookId) {
    if (m_closed || !m_state.isSuccess()) {
        return;
    }
    const QList<BookEntity>& books = m_state.overview.myBooks;
    const auto found =
        std::find_if(books.cbegin(), books.cend(),
                     [&bookId](const BookEntity& book) { return book.id == bookId; });
    // A book that is already downloaded or downloading is not started again.
    if (found == books.cend() || found->downloadStatus == BookDownloadStatus::downloaded ||
        found->downloadStatus == BookDownloadStatus::downloading) {
        return;
    }
    // Marked before the start, so an update the start delivers at once (a failure) stays.
    replaceBooks(bookId, [](const BookEntity&) {
        BookEntity::Changes changes;
        changes.downloadStatus = BookDownloadStatus::downloading;
        changes.contentUnavailable = false;
        return changes;
    });
    m_useCases.downloadBook->call(bookId);
}

void HomeCubit::handleConnectivity(bool online) {
    if (m_closed || !m_state.isSuccess()) {
        return;
    }
    if (!online) {
        m_syncingTimer->stop();
        emitState(m_state.withBanner(Banner::Offline));
        return;
    }
    // Coming back online only matters after Offline; None and Syncing stay as they are.
    if (m_state.banner != Banner::Offline) {
        return;
    }
    emitState(m_state.withBanner(Banner::Syncing));
    QPointer<HomeCubit> self(this);
    // The callback checks that the banner is still Syncing, so going offline within the two
    // seconds keeps Offline shown.
    m_syncingTimer->start(syncingBannerTime, [self] {
        if (self && !self->m_closed && self->m_state.isSuccess() &&
            self->m_state.banner == Banner::Syncing) {
            self->emitState(self->m_state.withBanner(Banner::None));
        }
    });
}

void HomeCubit::startLoad() {
    // fireAndForget runs the coroutine without awaiting it, under the given tag and name.
    fireAndForget(loadOverview(), QStringLiteral("HOME/cubit"), QStringLiteral("home load"));
}

void HomeCubit::startRebuild() {
    fireAndForget(rebuildOverview(), QStringLiteral("HOME/cubit"),
                  QStringLiteral("home overview rebuild"));
}
