/*
 * Drives LibraryCubit and AccessCodeCubit against a fake repository whose answers each test sets,
 * with a fake network source for connectivity. Each test gets a fresh repository, a network
 * starting on wifi and a cubit wired to that repository through all its use cases. Held coroutines
 * in the fake let a test check the state mid-operation, then call release to resume them. The
 * tests cover cached-first loading, error and empty states, search, tag and sort filters, folding
 * download updates into the books, reconnect refreshes, closing, and access-code redemption.
 */
#include "core/localization/app_localizations.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/connectivity/network_status_source.h"
#include "features/library/presentation/cubit/access_code_cubit.h"
#include "features/library/presentation/cubit/access_code_cubit_host.h"
#include "features/library/presentation/cubit/library_cubit.h"

#include "support/download_update_data.h"
#include "support/test_support.h"

#include <QCoro/QCoroSignal>
#include <QTest>

using Kind = NetworkStatusSource::ConnectionKind;

namespace {

// Every book gets a download URL built from its id, so each of them can be downloaded.
BookEntity book(const QString& id, const QString& title, QStringList tags = {}) {
    BookEntity entity;
    entity.id = id;
    entity.title = title;
    entity.tags = std::move(tags);
    entity.downloadUrl = QStringLiteral("http://x/") + id + QStringLiteral(".zip");
    return entity;
}

QStringList idsOf(const QList<BookEntity>& books) {
    QStringList ids;
    for (const BookEntity& entity : books) {
        ids.append(entity.id);
    }
    return ids;
}

// A repository whose answers the test sets; getBooks waits until released when `hold` is set.
class FakeLibraryRepository : public LibraryRepository {
    Q_OBJECT
public:
    QList<BookEntity> cached;
    // Result of getBooks; when unset, getBooks answers with an empty success.
    std::optional<ApiResult<QList<BookEntity>>> answer;
    std::optional<QDateTime> syncedAt;
    QList<BookDownloadUpdate> active;
    // Ids passed to startDownload, in call order, duplicates included.
    QStringList started;
    QStringList removed;
    int loads = 0;
    int redemptions = 0;
    // When true, getBooks waits for release before answering.
    bool hold = false;
    std::optional<BookEntity> redeemed;
    // When set, redeemAccessCode throws it after release instead of returning `redeemed`.
    std::optional<AccessCodeException> refusal;

    // Counted on entry, so a call still held already shows in `loads`.
    QCoro::Task<ApiResult<QList<BookEntity>>> getBooks() override {
        ++loads;
        if (hold) {
            co_await qCoro(this, &FakeLibraryRepository::released);
        }
        co_return answer.value_or(ApiResult<QList<BookEntity>>::success({}));
    }
    QList<BookEntity> peekCachedBooks() override { return cached; }
    std::optional<QDateTime> lastSyncedAt() const override { return syncedAt; }
    void startDownload(const QString& bookId) override { started.append(bookId); }
    QCoro::Task<> removeDownload(QString bookId) override {
        removed.append(bookId);
        co_return;
    }
    QList<BookDownloadUpdate> activeDownloads() const override { return active; }
    // Unlike getBooks, this always waits for release, so every redemption stays pending until the
    // test lets it go.
    QCoro::Task<std::optional<BookEntity>> redeemAccessCode(QString) override {
        ++redemptions;
        co_await qCoro(this, &FakeLibraryRepository::released);
        if (refusal) {
            throw *refusal;
        }
        co_return redeemed;
    }

    // Resumes the getBooks or redeemAccessCode calls that are waiting on the released signal.
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};

} // namespace

class TestLibraryCubits : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeLibraryRepository> m_repository;
    std::shared_ptr<FakeNetworkStatusSource> m_network;
    std::shared_ptr<ConnectivityService> m_connectivity;
    std::unique_ptr<LibraryCubit> m_cubit;

    // The titles mix upper- and lower-case initials, and "Reading" appears on two books, to
    // exercise case handling in search and sort and tag de-duplication.
    const QList<BookEntity> m_books{book("1", "zebra", {"Grade 3", "Reading"}),
                                    book("2", "Apple", {"Math"}),
                                    book("3", "apple pie", {"Reading"})};

    // Every use case wraps the same fake repository, so the fake sees all loads, downloads and
    // removals the cubit makes.
    void makeCubit() {
        m_cubit = std::make_unique<LibraryCubit>(
            m_connectivity,
            LibraryCubit::UseCases{std::make_shared<DownloadBookUseCase>(m_repository),
                                   std::make_shared<GetActiveDownloadsUseCase>(m_repository),
                                   std::make_shared<GetCachedLibraryBooksUseCase>(m_repository),
                                   std::make_shared<GetLastSyncedAtUseCase>(m_repository),
                                   std::make_shared<GetLibraryBooksUseCase>(m_repository),
                                   std::make_shared<RemoveDownloadUseCase>(m_repository),
                                   std::make_shared<WatchDownloadsUseCase>(m_repository)});
    }
    const LibraryState& state() const { return m_cubit->state(); }
    // An absent id yields a default entity, so comparisons on it fail instead of crashing.
    BookEntity shown(const QString& id) const {
        for (const BookEntity& entity : state().allBooks) {
            if (entity.id == id) {
                return entity;
            }
        }
        return {};
    }
    void loadOnline() {
        m_repository->answer = ApiResult<QList<BookEntity>>::success(m_books);
        runTask(m_cubit->loadBooks());
        QCOMPARE(state().kind, LibraryState::Kind::Success);
    }

private Q_SLOTS:
    void init() {
        m_repository = std::make_shared<FakeLibraryRepository>();
        // The network starts on wifi, so a later wifi report is not a change of connection.
        m_network = std::make_shared<FakeNetworkStatusSource>(QList<Kind>{Kind::wifi});
        m_connectivity = std::make_shared<ConnectivityService>(
            m_network, []() -> QCoro::Task<bool> { co_return false; });
        makeCubit();
    }
    void cleanup() { m_cubit.reset(); }

    void cachedBooksShowAtOnceAndAFailedFetchKeepsThem() {
        m_repository->cached = m_books;
        // Holding the fetch lets the test check what loadBooks publishes before the network answer
        // comes.
        m_repository->hold = true;
        m_repository->answer = ApiResult<QList<BookEntity>>::failure(
            Failure(QStringLiteral("offline"), FailureKind::network));
        m_repository->syncedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4));
        auto loading = m_cubit->loadBooks();
        // The task has not been run to its end, yet state is already Success with the cached books
        // and their sync time.
        QCOMPARE(state().kind, LibraryState::Kind::Success);
        QCOMPARE(idsOf(state().visibleBooks), QStringList({"1", "2", "3"}));
        QCOMPARE(state().lastSyncedAt, m_repository->syncedAt);
        m_repository->release();
        // The fetch then fails, and the cubit keeps the cached books instead of switching to
        // Error.
        runTask(std::move(loading));
        QCOMPARE(state().kind, LibraryState::Kind::Success);
        QCOMPARE(state().bookCount(), 3);
    }

    void aFirstLoadThatFailsShowsTheErrorAndRetryLoadsAgain() {
        m_repository->answer = ApiResult<QList<BookEntity>>::failure(
            Failure(QStringLiteral("No connection"), FailureKind::network));
        // No cached books and a failed fetch: Error, with the Failure's message and kind copied
        // into the state.
        runTask(m_cubit->loadBooks());
        QCOMPARE(state().kind, LibraryState::Kind::Error);
        QCOMPARE(state().errorMessage, QStringLiteral("No connection"));
        QCOMPARE(state().errorFailureKind, FailureKind::network);
        m_repository->answer = ApiResult<QList<BookEntity>>::success({});
        // A retry that succeeds with no books gives Empty, not Success.
        runTask(m_cubit->loadBooks());
        QCOMPARE(state().kind, LibraryState::Kind::Empty);
    }

    void filtersAndSort() {
        loadOnline();
        // Query is trimmed and matched regardless of case, so "  APPLE " finds "Apple" (2) and
        // "apple pie" (3).
        m_cubit->updateSearchQuery(QStringLiteral("  APPLE "));
        QCOMPARE(idsOf(state().visibleBooks), QStringList({"2", "3"}));
        m_cubit->updateSearchQuery(QStringLiteral("nothing like it"));
        QVERIFY(state().visibleBooks.isEmpty());
        // bookCount counts all books, not just the filtered ones.
        QCOMPARE(state().bookCount(), 3);
        m_cubit->updateSearchQuery(QString());
        m_cubit->selectTag(QStringLiteral("Reading"));
        m_cubit->changeSort(int(LibrarySortOption::TitleAZ));
        // Upper case sorts before lower case; the tag filter stays.
        QCOMPARE(idsOf(state().visibleBooks), QStringList({"3", "1"}));
        m_cubit->selectTag(QStringLiteral("All Books"));
        // With the tag cleared the sort still holds: "Apple", "apple pie", "zebra".
        QCOMPARE(idsOf(state().visibleBooks), QStringList({"2", "3", "1"}));
        // "All Books" comes first, then each tag in the order it first appears across the books;
        // the second "Reading" is not repeated.
        QCOMPARE(state().tags(), QStringList({"All Books", "Grade 3", "Reading", "Math"}));

        // A refresh keeps the filters; a load from cached books resets them.
        runTask(m_cubit->refresh());
        QCOMPARE(state().filters.sort, LibrarySortOption::TitleAZ);
        // With cached books present, loadBooks shows them first and puts the filters back to their
        // defaults.
        m_repository->cached = m_books;
        runTask(m_cubit->loadBooks());
        QCOMPARE(state().filters, LibraryFilters());
    }

    // Each row gives the phase of an update for book 2 and the status, download progress and
    // unavailable flag the book must show afterwards.
    void downloadUpdatesAreFoldedIntoTheBooks_data() {
        QTest::addColumn<bool>("installed"); // the book had a finished download before
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("unavailable");
        QTest::newRow("running") << false << int(BookDownloadPhase::running)
                                 << int(BookDownloadStatus::downloading) << 0.5 << false;
        // Nothing runs any more: the card offers the download again, which goes on from the
        // saved bytes, instead of a progress that never moves.
        QTest::newRow("paused") << false << int(BookDownloadPhase::paused)
                                << int(BookDownloadStatus::notDownloaded) << 0.5 << false;
        QTest::newRow("completed") << false << int(BookDownloadPhase::completed)
                                   << int(BookDownloadStatus::downloaded) << 1.0 << false;
        QTest::newRow("failed") << false << int(BookDownloadPhase::failed)
                                << int(BookDownloadStatus::failed) << 0.0 << true;
        // A new version on its way: the installed copy keeps opening, and stays if it fails.
        QTest::newRow("new version running") << true << int(BookDownloadPhase::running)
                                             << int(BookDownloadStatus::downloaded) << 1.0 << false;
        QTest::newRow("new version paused") << true << int(BookDownloadPhase::paused)
                                            << int(BookDownloadStatus::downloaded) << 1.0 << false;
        QTest::newRow("new version failed") << true << int(BookDownloadPhase::failed)
                                            << int(BookDownloadStatus::downloaded) << 1.0 << false;
    }
    void downloadUpdatesAreFoldedIntoTheBooks() {
        QFETCH(bool, installed);
        QFETCH(int, phase);
        QFETCH(int, status);
        QFETCH(double, progress);
        QFETCH(bool, unavailable);
        loadOnline();
        if (installed) {
            // A completed update first marks the book installed, so the "new version" rows test a
            // second download over an installed copy.
            Q_EMIT m_repository->downloadUpdated(
                downloadUpdate("2", BookDownloadPhase::completed, 1.0));
        }
        Q_EMIT m_repository->downloadUpdated(downloadUpdate("2", BookDownloadPhase(phase)));
        const BookEntity changed = shown("2");
        QCOMPARE(int(changed.downloadStatus), status);
        QCOMPARE(changed.downloadProgress, progress);
        // The reading position is not the download's business.
        QCOMPARE(changed.progressPercent, 0.0);
        QCOMPARE(changed.contentUnavailable, unavailable);
        // For a failed phase, stage and size are not checked; for all others they come from the
        // update.
        if (phase != int(BookDownloadPhase::failed)) {
            QCOMPARE(changed.downloadStage, BookDownloadStage::extracting);
            QCOMPARE(changed.totalBytes, qint64(1000));
        }
    }

    void updatesForUnknownBooksChangeNothing() {
        loadOnline();
        // The whole state is copied so the comparison catches any change, not just to the books.
        const LibraryState before = state();
        Q_EMIT m_repository->downloadUpdated(downloadUpdate("42", BookDownloadPhase::running));
        QCOMPARE(state(), before);
    }

    void activeDownloadsAreReplayedAfterALoad() {
        // Set before the load, so the update can only reach book 3 by being replayed once the
        // books arrive.
        m_repository->active = {downloadUpdate("3", BookDownloadPhase::running, 0.25)};
        loadOnline();
        QCOMPARE(shown("3").downloadStatus, BookDownloadStatus::downloading);
        QCOMPARE(shown("3").downloadProgress, 0.25);
    }

    void downloadRetryAndRemove() {
        loadOnline();
        m_cubit->downloadBook("1");
        QCOMPARE(m_repository->started, QStringList({"1"}));
        // The card shows downloading at once, before any update arrives.
        QCOMPARE(shown("1").downloadStatus, BookDownloadStatus::downloading);
        // Already downloading: not started twice.
        m_cubit->downloadBook("1");
        QCOMPARE(m_repository->started.size(), 1);
        // Retry starts whatever the status.
        m_cubit->retryDownload("1");
        QCOMPARE(m_repository->started.size(), 2);
        // Completing the download first means the removal acts on a downloaded book and must put
        // it back to not downloaded with zero progress.
        Q_EMIT m_repository->downloadUpdated(downloadUpdate("1", BookDownloadPhase::completed));
        runTask(m_cubit->removeDownload("1"));
        QCOMPARE(m_repository->removed, QStringList({"1"}));
        QCOMPARE(shown("1").downloadStatus, BookDownloadStatus::notDownloaded);
        QCOMPARE(shown("1").downloadProgress, 0.0);
    }

    void regainingTheNetworkRefreshesOnce() {
        loadOnline();
        // Lets events queued by the first load settle before the load count is taken.
        QTest::qWait(0);
        const int before = m_repository->loads;
        // Wifi again is no change of connection: no reload.
        m_network->change({Kind::wifi});
        QTest::qWait(10);
        QCOMPARE(m_repository->loads, before);
        // Losing the connection does not reload either.
        m_network->change({Kind::none});
        QTRY_COMPARE(m_repository->loads, before);
        QTest::qWait(10);
        // Coming back on ethernet after none reloads once; the wait afterwards checks that no
        // second reload follows.
        m_network->change({Kind::ethernet});
        QTRY_COMPARE(m_repository->loads, before + 1);
        QTest::qWait(10);
        QCOMPARE(m_repository->loads, before + 1);
    }

    void closingStopsPublishing() {
        loadOnline();
        // After close, download updates no longer reach the state.
        m_cubit->close();
        const LibraryState before = state();
        Q_EMIT m_repository->downloadUpdated(downloadUpdate("2", BookDownloadPhase::running));
        QCOMPARE(state(), before);
    }

    void accessCodeRedeemsOnceAtATime() {
        AccessCodeCubit cubit(std::make_shared<RedeemAccessCodeUseCase>(m_repository));
        m_repository->redeemed = book("5", "English Words Every Day");
        auto first = cubit.redeem(QStringLiteral("TMB-ENGL-5555"));
        // The second call comes while the first is held at the repository, so the cubit stays
        // Submitting.
        auto second = cubit.redeem(QStringLiteral("TMB-ENGL-5555"));
        QCOMPARE(cubit.state().kind, AccessCodeState::Kind::Submitting);
        // The second task finishes without a release, so it never reached the repository.
        runTask(std::move(second));
        m_repository->release();
        runTask(std::move(first));
        // Only the first call reached the repository.
        QCOMPARE(m_repository->redemptions, 1);
        QCOMPARE(cubit.state().kind, AccessCodeState::Kind::Success);
        // With a book in the answer, the English message quotes its title.
        QCOMPARE(AccessCodeCubitHost::successMessageFor(cubit.state(), SupportedLocale::en),
                 QStringLiteral("\"English Words Every Day\" added to your library!"));
    }

    void accessCodeOutcomes() {
        AccessCodeCubit cubit(std::make_shared<RedeemAccessCodeUseCase>(m_repository));
        m_repository->refusal =
            AccessCodeException(QStringLiteral("Invalid access code."), FailureKind::badRequest);
        // The refusal is thrown once released; the state takes its message and failure kind.
        auto refused = cubit.redeem(QStringLiteral("nope"));
        m_repository->release();
        runTask(std::move(refused));
        QCOMPARE(cubit.state().kind, AccessCodeState::Kind::Error);
        QCOMPARE(cubit.state().errorMessage, QStringLiteral("Invalid access code."));
        QCOMPARE(cubit.state().errorFailureKind, FailureKind::badRequest);

        // An answer that names no book still counts as added.
        m_repository->refusal.reset();
        m_repository->redeemed.reset();
        // With neither refusal nor book set, the repository returns no book, and the generic added
        // message is used.
        auto added = cubit.redeem(QStringLiteral("TMB-SCIE-6666"));
        m_repository->release();
        runTask(std::move(added));
        QCOMPARE(cubit.state().kind, AccessCodeState::Kind::Success);
        QVERIFY(!cubit.state().hasBook());
        QCOMPARE(AccessCodeCubitHost::successMessageFor(cubit.state(), SupportedLocale::en),
                 AppLocalizations::forLocale(SupportedLocale::en)
                     ->text(QStringLiteral("accessCodeAdded")));
    }
};

QTEST_MAIN(TestLibraryCubits)
#include "tst_library_cubits.moc"
