/*
 * Tests HomeCubit, the home screen's state holder. It sits over a real HomeRepositoryImpl fed by
 * FakeLibraryRepository, a FakeNetworkStatusSource behind ConnectivityService, and a
 * ManualTimerFactory, so the syncing banner's time moves only by hand. init() builds these in
 * order, because the repository needs the session and the library use cases and the cubit needs
 * the repository, the library and the connectivity service; cleanup() drops the cubit. The slots
 * follow a load from Loading to Success or Error, feed downloadUpdated signals and connectivity
 * changes into the loaded state, and check the shown books, the in-place rebuild of the recent
 * list and the banner. The last slots check the host's list models and the card action and size
 * rules.
 */
#include "core/network/timer_factory.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/connectivity/network_status_source.h"
#include "features/home/presentation/cubit/home_books_model.h"
#include "features/home/presentation/cubit/home_cubit.h"
#include "features/home/presentation/cubit/home_cubit_host.h"
#include "features/library/domain/entities/book_download_changes.h"
#include "home_test_support.h"

#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

using namespace HomeTest;
using Kind = NetworkStatusSource::ConnectionKind;
using Banner = HomeStatus::ConnectivityBanner;

// The home screen's state holder over the real overview repository and a scripted library and
// network.
class TestHomeCubit : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeLibraryRepository> m_library;
    // Holds the signed-in account whose full name supplies the greeting's first name. Clearing it
    // makes the next load fail as unauthorized.
    std::shared_ptr<CurrentSessionService> m_session;
    // Gives the repository the installation times it uses to order the recent list. init() resets
    // it in place instead of replacing the member, because the lookup handed to the repository
    // captures this object's address.
    InstallTimes m_times;
    std::shared_ptr<HomeRepositoryImpl> m_repository;
    std::shared_ptr<FakeNetworkStatusSource> m_network;
    std::shared_ptr<ConnectivityService> m_connectivity;
    // Timers fire only when the test calls advance, so the two-second syncing wait runs on test
    // time.
    std::shared_ptr<ManualTimerFactory> m_timers;
    std::unique_ptr<HomeCubit> m_cubit;

    // Book 1 is downloaded with reading progress 0.4, while books 2 and 3 are unread and not
    // downloaded. After a load, book 1 alone fills continue reading and the recent list.
    const QList<BookEntity> m_books{book("1", 0.4, BookDownloadStatus::downloaded), book("2"),
                                    book("3")};

    // Builds the cubit from five use cases, three over the library and two over the repository. It
    // is called again when a slot hands the cubit to a host.
    void makeCubit() {
        m_cubit = std::make_unique<HomeCubit>(
            m_connectivity,
            HomeCubit::UseCases{std::make_shared<DownloadBookUseCase>(m_library),
                                std::make_shared<GetActiveDownloadsUseCase>(m_library),
                                std::make_shared<GetHomeOverviewUseCase>(m_repository),
                                std::make_shared<RebuildHomeOverviewUseCase>(m_repository),
                                std::make_shared<WatchDownloadsUseCase>(m_library)},
            m_timers);
    }
    [[nodiscard]] const HomeState& state() const { return m_cubit->state(); }
    // Finds a book in myBooks by id. An id that is not shown gives a default BookEntity.
    [[nodiscard]] BookEntity shown(const QString& id) const {
        for (const BookEntity& entity : state().overview.myBooks) {
            if (entity.id == id) {
                return entity;
            }
        }
        return {};
    }
    // Sets the three books as both the server answer and the shared list, loads, and requires
    // Success, so later checks start from a loaded overview.
    void load() {
        m_library->answer = ApiResult<QList<BookEntity>>::success(m_books);
        m_library->shared = m_books;
        runTask(m_cubit->loadOverview());
        QCOMPARE(state().kind, HomeStatus::Kind::Success);
    }

private Q_SLOTS:
    void init() {
        m_library = std::make_shared<FakeLibraryRepository>();
        m_session = std::make_shared<CurrentSessionService>();
        m_session->setCurrentAccount(account(QStringLiteral("Mona Adel")));
        m_times = {};
        m_repository = std::make_shared<HomeRepositoryImpl>(
            m_session, std::make_shared<GetLibraryBooksUseCase>(m_library),
            std::make_shared<GetCachedLibraryBooksUseCase>(m_library), m_times.lookup());
        // The network starts on wifi, so loads begin online.
        m_network = std::make_shared<FakeNetworkStatusSource>(QList<Kind>{Kind::wifi});
        m_connectivity = std::make_shared<ConnectivityService>(
            m_network, []() -> QCoro::Task<bool> { co_return false; });
        m_timers = std::make_shared<ManualTimerFactory>();
        makeCubit();
    }
    // Destroys the cubit after each slot, before init() replaces the fakes it was built on.
    void cleanup() { m_cubit.reset(); }

    void loadShowsLoadingThenTheOverviewWithRunningDownloads() {
        QCOMPARE(state().kind, HomeStatus::Kind::Initial);
        // Book 2 already has a download at 25% before the load, and the overview must show it as
        // downloading.
        m_library->active = {downloadUpdate("2", BookDownloadPhase::running, 0.25)};
        m_library->hold = true;
        m_library->answer = ApiResult<QList<BookEntity>>::success(m_books);
        // The load waits at the fake's gate, so the state can be checked while it is still
        // Loading.
        auto loading = m_cubit->loadOverview();
        QCOMPARE(state().kind, HomeStatus::Kind::Loading);
        // Dropped: the overview does not exist yet; the active downloads stand in for it.
        Q_EMIT m_library->downloadUpdated(downloadUpdate("3", BookDownloadPhase::running));
        // Opens the gate so the held getBooks can answer.
        m_library->release();
        runTask(std::move(loading));
        QCOMPARE(state().kind, HomeStatus::Kind::Success);
        QCOMPARE(state().banner, Banner::None);
        QCOMPARE(state().overview.firstName, QStringLiteral("Mona"));
        QCOMPARE(shown("2").downloadStatus, BookDownloadStatus::downloading);
        QCOMPARE(shown("2").downloadProgress, 0.25);
        QCOMPARE(shown("3").downloadStatus, BookDownloadStatus::notDownloaded);
    }

    void failuresBecomeErrorsAndRetryLoadsAgain() {
        m_library->answer = ApiResult<QList<BookEntity>>::failure(
            Failure(QStringLiteral("server down"), FailureKind::server));
        runTask(m_cubit->loadOverview());
        QCOMPARE(state().kind, HomeStatus::Kind::Error);
        // The Error state keeps the failure's kind and message.
        QCOMPARE(state().errorFailureKind, FailureKind::server);
        QCOMPARE(state().errorMessage, QStringLiteral("server down"));
        // A second load with a success answer replaces the error, so a retry needs no extra step.
        load();

        // With no current account, the next load fails with unauthorized.
        m_session->clear();
        runTask(m_cubit->loadOverview());
        QCOMPARE(state().errorFailureKind, FailureKind::unauthorized);
    }

    void aClosedCubitPublishesNothing() {
        m_library->hold = true;
        m_library->answer = ApiResult<QList<BookEntity>>::success(m_books);
        auto loading = m_cubit->loadOverview();
        // The spy is attached after the load starts, so it counts only changes made after close().
        QSignalSpy changes(m_cubit.get(), &HomeCubit::stateChanged);
        m_cubit->close();
        m_library->release();
        runTask(std::move(loading));
        // After close nothing is published, and the state stays Loading even though the load
        // finished.
        QCOMPARE(changes.count(), 0);
        QCOMPARE(state().kind, HomeStatus::Kind::Loading);
    }

    // The same rule as the library: reading progress is never the download's.
    void downloadUpdatesChangeTheBook_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("downloadProgress");
        QTest::addColumn<bool>("unavailable");
        QTest::newRow("running") << int(BookDownloadPhase::running)
                                 << int(BookDownloadStatus::downloading) << 0.5 << false;
        QTest::newRow("completed") << int(BookDownloadPhase::completed)
                                   << int(BookDownloadStatus::downloaded) << 1.0 << false;
        QTest::newRow("failed") << int(BookDownloadPhase::failed) << int(BookDownloadStatus::failed)
                                << 0.0 << true;
    }
    void downloadUpdatesChangeTheBook() {
        QFETCH(int, phase);
        QFETCH(int, status);
        QFETCH(double, downloadProgress);
        QFETCH(bool, unavailable);
        BookEntity reading = book("2", 0.3);
        reading.remoteContentUrl = QStringLiteral("https://x.test/2/");
        // Book 2 has reading progress 0.3 and remote content. Book 1, downloaded and read, stays
        // the continue-reading book.
        m_library->answer = ApiResult<QList<BookEntity>>::success({m_books[0], reading});
        runTask(m_cubit->loadOverview());
        QCOMPARE(state().overview.continueReading->id, QStringLiteral("1"));

        // The shared list follows the update before the screens hear of it.
        const BookDownloadUpdate change = downloadUpdate("2", BookDownloadPhase(phase));
        // downloadChangesFor turns the update into changes for book 2. The shared list takes them
        // before the signal, so the cubit can read the new state from it.
        m_library->shared = {m_books[0], reading.copyWith(downloadChangesFor(reading, change))};
        Q_EMIT m_library->downloadUpdated(change);
        QCOMPARE(int(shown("2").downloadStatus), status);
        QCOMPARE(shown("2").downloadProgress, downloadProgress);
        // Reading progress stays 0.3 in every phase; only the download status and progress move.
        QCOMPARE(shown("2").progressPercent, 0.3);
        // A failed download marks the content unavailable, while the other phases leave it
        // available.
        QCOMPARE(shown("2").contentUnavailable, unavailable);
    }

    void updatesOfOtherBooksOrOutsideSuccessChangeNothing() {
        load();
        const HomeState before = state();
        // Book 42 is not in the overview, so its update is ignored. handleConnectivity(true)
        // changes nothing either, since no banner is showing.
        Q_EMIT m_library->downloadUpdated(downloadUpdate("42", BookDownloadPhase::running));
        QCOMPARE(state(), before);
        m_cubit->handleConnectivity(true);
        QCOMPARE(state(), before);
    }

    // A download that finishes rebuilds the recent list from the shared list, with no loading
    // state and no server call.
    void aFinishedDownloadRebuildsTheOverviewInPlace() {
        load();
        // After the load, only book 1 is downloaded.
        QVERIFY(state().overview.recentlyDownloaded.size() == 1);
        const int loads = m_library->loads;
        QList<HomeStatus::Kind> kinds;
        // Records the kind of each published state, to show that the rebuild never passes through
        // Loading.
        connect(m_cubit.get(), &HomeCubit::stateChanged, this,
                [this, &kinds] { kinds.append(state().kind); });
        // Book 3 becomes downloaded in the shared list, and its install time is one day later than
        // book 1's. The rebuilt recent list is therefore newest first: 3, then 1.
        m_library->shared[2] =
            m_books[2].copyWith({.downloadStatus = BookDownloadStatus::downloaded});
        m_times.times = {{"3", QDateTime::currentDateTime()},
                         {"1", QDateTime::currentDateTime().addDays(-1)}};
        Q_EMIT m_library->downloadUpdated(downloadUpdate("3", BookDownloadPhase::completed, 1.0));
        // QTRY_COMPARE spins the event loop until the rebuild's coroutine, which awaits the
        // install-time lookups, has finished.
        QTRY_COMPARE(idsOf(state().overview.recentlyDownloaded), QStringList({"3", "1"}));
        // The unchanged count shows that getBooks was not called.
        QCOMPARE(m_library->loads, loads);
        QVERIFY(!kinds.isEmpty());
        QVERIFY(!kinds.contains(HomeStatus::Kind::Loading));
        QCOMPARE(shown("3").downloadStatus, BookDownloadStatus::downloaded);
    }

    // An update that arrives while the shared list is read is not lost by the rebuild.
    void updatesDuringARebuildSurviveIt() {
        load();
        // Holding the install times pauses the rebuild after it has read the shared list.
        m_times.hold = true;
        auto rebuilding = m_cubit->rebuildOverview();
        // The shared list was read before this update reached it.
        Q_EMIT m_library->downloadUpdated(downloadUpdate("2", BookDownloadPhase::running, 0.6));
        m_times.release();
        runTask(std::move(rebuilding));
        // The shared list still shows book 2 as not downloaded, so the running state at 0.6 can
        // only come from the update delivered during the pause.
        QCOMPARE(shown("2").downloadStatus, BookDownloadStatus::downloading);
        QCOMPARE(shown("2").downloadProgress, 0.6);
    }

    void downloadBookMarksAndStartsOnce() {
        load();
        // The first call marks book 2 as downloading in the state and asks the library once.
        m_cubit->downloadBook("2");
        QCOMPARE(m_library->started, QStringList({"2"}));
        QCOMPARE(shown("2").downloadStatus, BookDownloadStatus::downloading);
        m_cubit->downloadBook("2"); // downloading
        m_cubit->downloadBook("1"); // downloaded
        m_cubit->downloadBook("42");
        // Repeats on a downloading book, a downloaded book and an unknown id start nothing.
        QCOMPARE(m_library->started, QStringList({"2"}));
    }

    // A start that fails at once delivers its update before the start returns; the mark of the
    // running download never overwrites it.
    void theDownloadingMarkNeverHidesADeliveredUpdate() {
        load();
        // onStart emits a failed update from inside startDownload, before downloadBook returns.
        m_library->onStart = [this](const QString& id) {
            Q_EMIT m_library->downloadUpdated(downloadUpdate(id, BookDownloadPhase::failed));
        };
        m_cubit->downloadBook("3");
        // The failed update wins over the downloading mark that downloadBook sets.
        QCOMPARE(shown("3").downloadStatus, BookDownloadStatus::failed);
        QVERIFY(shown("3").contentUnavailable);
    }

    void bannerGoesOfflineThenSyncingThenAway() {
        load();
        // Lets queued events run before the network starts changing.
        QTest::qWait(0);
        m_network->change({Kind::none});
        // QTRY_COMPARE waits for the network change to arrive through the event loop.
        QTRY_COMPARE(state().banner, Banner::Offline);
        m_network->change({Kind::wifi});
        QTRY_COMPARE(state().banner, Banner::Syncing);
        // 1999 ms is one millisecond short of the two-second syncing time, so the banner stays.
        m_timers->advance(std::chrono::milliseconds(1999));
        QCOMPARE(state().banner, Banner::Syncing);
        // Lost and back again within the two seconds: the wait starts over.
        m_cubit->handleConnectivity(false);
        QCOMPARE(state().banner, Banner::Offline);
        m_cubit->handleConnectivity(true);
        QCOMPARE(state().banner, Banner::Syncing);
        m_timers->advance(std::chrono::milliseconds(1999));
        QCOMPARE(state().banner, Banner::Syncing);
        // The last millisecond of the restarted wait clears the banner.
        m_timers->advance(std::chrono::milliseconds(1));
        QCOMPARE(state().banner, Banner::None);
        // Online while nothing was shown: nothing to tell.
        m_cubit->handleConnectivity(true);
        QCOMPARE(state().banner, Banner::None);
    }

    void closingCancelsTheSyncingTimer() {
        load();
        m_cubit->handleConnectivity(false);
        m_cubit->handleConnectivity(true);
        // syncingBannerTime is the duration the cubit asks the timer factory for.
        QVERIFY(m_timers->hasActive(HomeCubit::syncingBannerTime));
        m_cubit->close();
        QVERIFY(!m_timers->hasActive(HomeCubit::syncingBannerTime));
        // Closing cancels the timer but leaves the banner as it was.
        QCOMPARE(state().banner, Banner::Syncing);
    }

    void loadingOfflineShowsTheBanner() {
        // Sets offline without a change notice, so the banner must come from the load itself.
        m_network->setKindsSilently({Kind::none});
        load();
        QCOMPARE(state().banner, Banner::Offline);
    }

    // What the screen draws: offline locks the cards of books not on the device, page labels
    // follow the language, and the host's lists follow the state.
    void hostModelsFollowTheStateAndTheLanguage() {
        // Book 1 gets a page label, which the continue-reading list shows.
        BookEntity read = m_books[0];
        read.lastPageLabel = QStringLiteral("Page 7 of 120");
        m_library->answer = ApiResult<QList<BookEntity>>::success({read, m_books[1], m_books[2]});
        // A fresh cubit is needed because the host takes it over by move, which leaves m_cubit
        // empty for cleanup().
        makeCubit();
        HomeCubitHost host(std::move(m_cubit), QStringLiteral("1"));
        HomeCubit* cubit = host.cubit();
        runTask(cubit->loadOverview());
        QCOMPARE(host.greeting(), QStringLiteral("Welcome, Mona!"));
        QCOMPARE(host.myBooks()->count(), 3);
        QCOMPARE(host.continueReading()->count(), 1);
        // Only book 1 is read and only book 1 is downloaded, so each of these lists has a single
        // entry.
        QCOMPARE(host.recentlyDownloaded()->count(), 1);
        const QModelIndex first = host.continueReading()->index(0);
        QCOMPARE(first.data(HomeBooksModel::PageLabelRole).toString(),
                 QStringLiteral("Page 7 of 120"));
        // Switching the language re-renders the page label, read through the same index, and the
        // greeting without a new load.
        host.setLanguage(QStringLiteral("ar"));
        QCOMPARE(first.data(HomeBooksModel::PageLabelRole).toString(),
                 QStringLiteral("صفحة 7 من 120"));
        QCOMPARE(host.greeting(), QStringLiteral("مرحبًا يا Mona!"));

        HomeBooksModel* books = host.myBooks();
        QCOMPARE(books->index(1).data(HomeBooksModel::LockedRole).toBool(), false);
        QCOMPARE(books->index(1).data(HomeBooksModel::DownloadActionRole).toInt(),
                 int(HomeStatus::BookAction::StartDownload));
        // Going offline locks book 2, which is not on the device, and removes its download action.
        // Book 1, which is downloaded, still opens in the reader.
        cubit->handleConnectivity(false);
        QCOMPARE(books->index(0).data(HomeBooksModel::LockedRole).toBool(), false);
        QCOMPARE(books->index(0).data(HomeBooksModel::OpenActionRole).toInt(),
                 int(HomeStatus::BookAction::OpenReader));
        QCOMPARE(books->index(1).data(HomeBooksModel::LockedRole).toBool(), true);
        QCOMPARE(books->index(1).data(HomeBooksModel::DownloadActionRole).toInt(),
                 int(HomeStatus::BookAction::NoAction));
    }

    void cardActionsAndSizes_data() {
        QTest::addColumn<BookEntity>("entity");
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("download");
        QTest::addColumn<QString>("size");
        using A = HomeStatus::BookAction;
        // A package book with a download URL and a size of 12 MB.
        BookEntity package = book("p");
        package.fileSizeMb = 12;
        // Remote content only, with no package: both actions open the reader.
        BookEntity remote = book("r");
        remote.downloadUrl.reset();
        remote.remoteContentUrl = QStringLiteral("https://x.test/r/");
        // Neither a package nor remote content: both actions show the unavailable notice.
        BookEntity nothing = remote;
        nothing.remoteContentUrl.reset();
        // The package is marked unavailable and has 1536 bytes. Opening still goes to the reader
        // but downloading shows unavailable, and the size comes from totalBytes as 1536 / 1024 =
        // 1.5 KB instead of the 12 MB.
        BookEntity refused = package;
        refused.contentUnavailable = true;
        refused.totalBytes = 1536;
        QTest::newRow("package") << package << int(A::OpenReader) << int(A::StartDownload)
                                 << "12 MB";
        QTest::newRow("remote only")
            << remote << int(A::OpenReader) << int(A::OpenReader) << "0 MB";
        QTest::newRow("no content")
            << nothing << int(A::ShowUnavailable) << int(A::ShowUnavailable) << "0 MB";
        QTest::newRow("marked unavailable")
            << refused << int(A::OpenReader) << int(A::ShowUnavailable) << "1.5 KB";
    }
    void cardActionsAndSizes() {
        QFETCH(BookEntity, entity);
        QFETCH(int, open);
        QFETCH(int, download);
        QFETCH(QString, size);
        // Both action rules are static and act on a single book, without a cubit.
        QCOMPARE(int(BookCardFacts::openActionFor(entity)), open);
        QCOMPARE(int(BookCardFacts::downloadActionFor(entity)), download);
        // A book with no size known reads "0 MB" in English.
        QCOMPARE(HomeBooksModel::sizeTextFor(entity, SupportedLocale::en), size);
    }
};

QTEST_GUILESS_MAIN(TestHomeCubit)
#include "tst_home_cubit.moc"
