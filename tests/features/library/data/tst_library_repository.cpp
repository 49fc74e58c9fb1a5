/*
 * Runs LibraryRepositoryImpl end to end against a local platform server process, signed in with a
 * real login token as the user with id "1". initTestCase starts the server once and installs a
 * message handler that keeps book download log lines; init resets the server, logs in, and builds
 * storage, session, download service, cache, version coordinator and repository afresh, while one
 * LibraryBookStore lives for the whole object and is only cleared. Slots steer the network through
 * SwitchableApi's offline flag and the server's fault rules, then check the store, the cache, the
 * disk and the repository's signals.
 */
#include "core/network/http_client.h"
#include "core/services/current_session_service.h"
#include "core/services/downloads/book_asset_download_service.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/utils/app_paths.h"
#include "core/utils/log_categories.h"
#include "features/library/data/datasources/library_book_store.h"
#include "features/library/data/datasources/library_cache_datasource.h"
#include "features/library/data/datasources/library_remote_datasource.h"
#include "features/library/data/repositories/library_repository_impl.h"
#include "features/library/data/services/book_version_update_coordinator.h"

#include "../library_test_support.h"
#include "support/platform_server_fixture.h"
#include "support/test_support.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Id of the signed-in user, used for the session and as the key of her cache and installs.
const QString mona = QStringLiteral("1");

// Download log lines caught by the handler; a slot clears it just before the step it inspects.
QStringList g_downloadLog;
QtMessageHandler g_previousHandler = nullptr;

// Keeps only lines tagged [BookDownload] and passes every message on to the handler installed
// before, so normal output is unchanged.
void captureDownloadLog(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QString line = taggedLogLine(context.category, text);
    if (line.startsWith(QLatin1String("[BookDownload]"))) {
        g_downloadLog.append(line);
    }
    if (g_previousHandler) {
        g_previousHandler(type, context, text);
    }
}

// Counts the writes of each key on their way to the store.
class CountingStorage : public LocalStorageService {
public:
    std::optional<QString> getString(const QString& key) const override {
        return m_inner.getString(key);
    }
    QCoro::Task<bool> setString(QString key, QString value) override {
        ++writes[key];
        return m_inner.setString(std::move(key), std::move(value));
    }
    QCoro::Task<bool> remove(QString key) override { return m_inner.remove(std::move(key)); }
    QSet<QString> keys() const override { return m_inner.keys(); }

    QHash<QString, int> writes;

private:
    InMemoryLocalStorageService m_inner;
};

// A minimal book with a fixed colour, for the cache checks that need no server.
BookEntity testBook(const QString& id) {
    BookEntity book;
    book.id = id;
    book.title = QStringLiteral("Book ") + id;
    book.author = QStringLiteral("Author");
    book.coverColor = 0xff336699;
    return book;
}

QStringList idsOf(const QList<BookEntity>& books) {
    QStringList ids;
    for (const BookEntity& book : books) {
        ids.append(book.id);
    }
    return ids;
}
} // namespace

// The library repository against the local platform server, signed in as Mona (books 1-4).
class TestLibraryRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<PlatformServerFixture> m_server;
    QString m_token;
    std::unique_ptr<QTemporaryDir> m_supportDir;
    std::shared_ptr<InMemoryLocalStorageService> m_storage;
    std::shared_ptr<SwitchableApi> m_api;
    std::shared_ptr<CurrentSessionService> m_session;
    std::shared_ptr<BookAssetDownloadService> m_downloads;
    std::shared_ptr<LibraryCacheDatasource> m_cache;
    std::shared_ptr<BookVersionUpdateCoordinator> m_versions;
    std::unique_ptr<BookInstallStore> m_installs;
    std::shared_ptr<LibraryBookStore> m_store = std::make_shared<LibraryBookStore>();
    std::shared_ptr<LibraryRepositoryImpl> m_repository;

    // Builds a repository over the same shared services, store and cache, so making a new one acts
    // as a fresh start that still sees the saved cache.
    std::shared_ptr<LibraryRepositoryImpl> makeRepository() {
        return std::make_shared<LibraryRepositoryImpl>(
            std::make_shared<LibraryRemoteDatasource>(m_api), m_cache, m_downloads, m_session,
            m_versions, m_store);
    }
    ApiResult<QList<BookEntity>> load() { return runTask(m_repository->getBooks()); }
    // A missing book reads as a default entity, whose fields then fail the comparisons.
    BookEntity stored(const QString& id) { return m_store->find(id).value_or(BookEntity()); }

private Q_SLOTS:
    void initTestCase() {
        // Installed once for the run, keeping the previous handler for chaining.
        g_previousHandler = qInstallMessageHandler(captureDownloadLog);
        m_server = std::make_unique<PlatformServerFixture>();
        QVERIFY(m_server->isRunning());
    }

    void init() {
        // Each slot starts from a freshly reset server.
        QVERIFY(m_server->reset());
        auto plain = m_server->apiClient();
        Json body = {{"login", "mona.adel"}, {"password", "Mona@12345"}, {"type", "student"}};
        // Logs in with a client that sends no token; the answer's data.token authorizes every
        // later request.
        const Json answer = runTask(plain->post(QStringLiteral("/api/auth/login"), body));
        m_token = JsonText::toQString(answer["data"]["token"].get<std::string>());
        const QString token = m_token;
        // The lambda holds its own copy of the token, so every request of this client sends it.
        m_api = std::make_shared<SwitchableApi>(
            m_server->apiClient([token] { return std::optional<QString>(token); }));

        // A new support folder per slot, so installed books from one slot never appear in the
        // next.
        m_supportDir = std::make_unique<QTemporaryDir>();
        AppPaths::setApplicationSupportDirOverride(m_supportDir->path());
        m_storage = std::make_shared<InMemoryLocalStorageService>();
        m_session = std::make_shared<CurrentSessionService>();
        UserAccountEntity account;
        account.id = mona;
        account.fullName = QStringLiteral("Mona Adel");
        m_session->setCurrentAccount(account);
        m_downloads =
            std::make_shared<BookAssetDownloadService>(HttpClients::bookDownload(), m_storage);
        m_cache = std::make_shared<LibraryCacheDatasource>(m_storage);
        m_versions = std::make_shared<BookVersionUpdateCoordinator>(m_downloads);
        m_installs = std::make_unique<BookInstallStore>(m_storage);
        // The store outlives each slot, so it is emptied here.
        m_store->clear();
        m_repository = makeRepository();
    }

    // The repository goes first, then running downloads are paused before the services are
    // released.
    void cleanup() {
        m_repository.reset();
        if (m_downloads) {
            m_downloads->pauseAll();
        }
        m_downloads.reset();
        m_versions.reset();
    }

    void loadsTheServersListAndCachesItPerUser() {
        const auto result = load();
        QVERIFY2(result.isSuccess(),
                 qPrintable(result.isFailure() ? result.failure().message() : QString()));
        // Book 7 is inactive and left out; the server's order is kept.
        QCOMPARE(idsOf(result.data()), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(idsOf(m_store->books()), idsOf(result.data()));
        QCOMPARE(result.data().first().title, QStringLiteral("The Nile Adventure"));
        // The list is cached under this user's key, and the sync time is within a minute of now.
        QVERIFY(m_storage->getString(LibraryCacheDatasource::booksKey(mona)).has_value());
        QVERIFY(m_repository->lastSyncedAt().has_value());
        QVERIFY(qAbs(m_repository->lastSyncedAt()->secsTo(QDateTime::currentDateTime())) < 60);

        // The same user on a later offline start sees the cached list.
        m_store->clear();
        // Offline and with a new repository, peekCachedBooks shows the cached list at once and
        // load returns it, equal to the server's entities.
        m_api->offline = true;
        m_repository = makeRepository();
        QCOMPARE(idsOf(m_repository->peekCachedBooks()), QStringList({"1", "2", "3", "4"}));
        m_store->clear();
        const auto offline = load();
        QVERIFY(offline.isSuccess());
        QCOMPARE(idsOf(offline.data()), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(offline.data().first(), result.data().first());

        // Another user has no cache.
        UserAccountEntity omar;
        // Under user "2" there is no cached list.
        omar.id = QStringLiteral("2");
        m_session->setCurrentAccount(omar);
        m_store->clear();
        QVERIFY(m_repository->peekCachedBooks().isEmpty());
    }

    // Both tasks are created before either runs, so the second joins the first's request and one
    // GET is sent; a load after they finish sends another.
    void concurrentCallersShareOneRequest() {
        auto first = m_repository->getBooks();
        auto second = m_repository->getBooks();
        const auto a = runTask(std::move(first));
        const auto b = runTask(std::move(second));
        QCOMPARE(m_api->gets, 1);
        QVERIFY(a.isSuccess() && b.isSuccess());
        QCOMPARE(a.data(), b.data());
        (void)load();
        QCOMPARE(m_api->gets, 2);
    }

    // Offline with nothing cached, the failure is of kind network.
    void offlineWithoutCacheFails() {
        m_api->offline = true;
        const auto result = load();
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kind(), FailureKind::network);
    }

    void offlineWithCacheRefreshesTheDownloadStateFromDisk() {
        // Book 1 installed as "3" with 5000 bytes and book 2 as "1.2", the versions the server
        // lists, so no upgrade starts and the load reads their state from disk.
        installFakeBook(*m_installs, mona, QStringLiteral("1"), QStringLiteral("3"), 5000);
        installFakeBook(*m_installs, mona, QStringLiteral("2"), QStringLiteral("1.2"));
        QVERIFY(load().isSuccess());
        QCOMPARE(stored("1").downloadStatus, BookDownloadStatus::downloaded);
        QCOMPARE(stored("1").totalBytes, 5000);
        QCOMPARE(stored("2").downloadStatus, BookDownloadStatus::downloaded);
        QCOMPARE(stored("3").downloadStatus, BookDownloadStatus::notDownloaded);

        // Book 2's files go away while the device is offline.
        QVERIFY(QDir(BookInstallStore::bookFolder(mona, QStringLiteral("2"))).removeRecursively());
        m_api->offline = true;
        m_store->clear();
        const auto offline = load();
        QVERIFY(offline.isSuccess());
        QCOMPARE(stored("1").downloadStatus, BookDownloadStatus::downloaded);
        QCOMPARE(stored("2").downloadStatus, BookDownloadStatus::notDownloaded);
    }

    void mergeKeepsLocalFieldsAndDropsUnlistedBooks() {
        BookEntity reading;
        reading.id = QStringLiteral("1");
        reading.title = QStringLiteral("Old title");
        reading.lastPageLabel = QStringLiteral("Page 4");
        reading.progressPercent = 0.4;
        reading.downloadStatus = BookDownloadStatus::downloading;
        BookEntity gone;
        gone.id = QStringLiteral("99");
        // The store holds book 99, which the server does not list, and book 1 with local reading
        // state and a downloading status.
        m_store->replaceLibraryBooks({gone, reading});
        installFakeBook(*m_installs, mona, QStringLiteral("99"), QStringLiteral("1"));

        QVERIFY(load().isSuccess());
        // Book 99 leaves the list, and book 1 takes the server's title but keeps its page label
        // and progress.
        QCOMPARE(idsOf(m_store->books()), QStringList({"1", "2", "3", "4"}));
        const BookEntity merged = stored("1");
        QCOMPARE(merged.title, QStringLiteral("The Nile Adventure"));
        QCOMPARE(merged.lastPageLabel, std::optional<QString>("Page 4"));
        QCOMPARE(merged.progressPercent, 0.4);
        // Shown as downloading without a running job, it shows what the disk holds instead of a
        // progress that never moves again.
        QCOMPARE(merged.downloadStatus, BookDownloadStatus::notDownloaded);
        // The dropped book's installed copy stays on disk.
        QVERIFY(runTask(m_downloads->isDownloaded(mona, QStringLiteral("99"))));
    }

    void outdatedInstalledBooksAreUpgraded_data() {
        QTest::addColumn<QString>("bookId");
        QTest::addColumn<std::optional<QString>>("installedVersion");
        QTest::addColumn<bool>("upgraded");
        QTest::newRow("older version") << "1" << std::optional<QString>("1") << true;
        QTest::newRow("no recorded version") << "1" << std::optional<QString>() << true;
        QTest::newRow("same version") << "1" << std::optional<QString>("3") << false;
        QTest::newRow("version differs in case or blanks")
            << "2" << std::optional<QString>(" 1.2") << true;
    }
    // Book 1 installed at "1" or with no version, against the server's "3", is upgraded; " 1.2"
    // against book 2's "1.2" also counts as outdated, so a leading blank is enough to make a
    // version differ.
    void outdatedInstalledBooksAreUpgraded() {
        QFETCH(QString, bookId);
        QFETCH(std::optional<QString>, installedVersion);
        QFETCH(bool, upgraded);
        installFakeBook(*m_installs, mona, bookId, installedVersion);
        QSignalSpy events(m_repository.get(), &LibraryRepository::bookVersionUpdated);
        QSignalSpy updates(m_downloads.get(), &BookAssetDownloadService::updated);
        // The new copy answers late, so it is still on its way when the checks below look.
        QVERIFY(m_server->setFault("GET", "/files/packages/" + bookId + ".zip",
                                   {{"type", "delay"}, {"ms", 1500}, {"times", 1}}));

        // When upgraded, exactly one updating event arrives with the book's title, the old copy
        // stays installed with its old version and the book still shows as downloaded.
        QVERIFY(load().isSuccess());
        if (!upgraded) {
            QCOMPARE(events.count(), 0);
            QVERIFY(!m_downloads->isDownloading(mona, bookId));
            QCOMPARE(stored(bookId).downloadStatus, BookDownloadStatus::downloaded);
            return;
        }
        QCOMPARE(events.count(), 1);
        const auto event = events.first().first().value<BookVersionUpdateEvent>();
        QCOMPARE(event.kind, BookVersionUpdateKind::updating);
        QCOMPARE(event.title, stored(bookId).title);
        // The new version is on its way while the old copy stays installed and opens.
        QVERIFY(m_downloads->isDownloading(mona, bookId));
        QVERIFY(runTask(m_downloads->isDownloaded(mona, bookId)));
        QCOMPARE(runTask(m_downloads->downloadedBookVersion(mona, bookId)), installedVersion);
        QCOMPARE(stored(bookId).downloadStatus, BookDownloadStatus::downloaded);

        // A second load while the new copy downloads starts nothing more.
        QVERIFY(load().isSuccess());
        QCOMPARE(events.count(), 1);
        // Waits up to 20 s until the installed version equals the server's contentVersion, that is
        // until the delayed download has replaced the copy.
        QTRY_COMPARE_WITH_TIMEOUT(runTask(m_downloads->downloadedBookVersion(mona, bookId)),
                                  stored(bookId).contentVersion, 20000);
        QVERIFY(runTask(m_downloads->isDownloaded(mona, bookId)));
        QCOMPARE(stored(bookId).downloadStatus, BookDownloadStatus::downloaded);
    }

    // "Your saved copy is kept" holds: a new version that cannot be fetched leaves the old one.
    void aFailedUpgradeKeepsTheInstalledCopy() {
        // The package answers 404, so the replacement fails; after the first failed update,
        // version "1" must still be installed.
        installFakeBook(*m_installs, mona, QStringLiteral("1"), QStringLiteral("1"));
        QVERIFY(m_server->setFault("GET", "/files/packages/1.zip",
                                   {{"type", "respond"}, {"status", 404}, {"body", "{}"}}));
        QSignalSpy updates(m_repository.get(), &LibraryRepository::downloadUpdated);
        QVERIFY(load().isSuccess());
        QTRY_VERIFY_WITH_TIMEOUT(!updates.isEmpty() &&
                                     updates.last().at(0).value<BookDownloadUpdate>().phase ==
                                         BookDownloadPhase::failed,
                                 20000);
        QVERIFY(runTask(m_downloads->isDownloaded(mona, QStringLiteral("1"))));
        QCOMPARE(runTask(m_downloads->downloadedBookVersion(mona, QStringLiteral("1"))),
                 std::optional<QString>("1"));
        QCOMPARE(stored("1").downloadStatus, BookDownloadStatus::downloaded);
    }

    // Sign-out pauses downloads; no screen is open to hear of it, yet the shared list stops
    // showing them as running, and the same user's next load goes on from the saved bytes.
    void aDownloadPausedBySignOutResumesAtTheNextLoad() {
        // The package stalls after 2500 bytes, leaving a partial file of that size and the book
        // shown as downloading.
        QVERIFY(load().isSuccess());
        QVERIFY(m_server->setFault("GET", "/files/packages/2.zip",
                                   {{"type", "stall_after"}, {"bytes", 2500}, {"times", 1}}));
        QSignalSpy updates(m_repository.get(), &LibraryRepository::downloadUpdated);
        m_repository->startDownload(QStringLiteral("2"));
        const QString partial = BookInstallStore::partialPackagePath(mona, QStringLiteral("2"));
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(partial).size(), qint64(2500), 20000);
        QTRY_COMPARE(stored("2").downloadStatus, BookDownloadStatus::downloading);

        // pauseAll alone must turn the stored status back to not downloaded.
        m_downloads->pauseAll();
        QTRY_COMPARE(stored("2").downloadStatus, BookDownloadStatus::notDownloaded);
        QVERIFY(!m_downloads->isDownloading(mona, QStringLiteral("2")));

        m_store->clear();
        g_downloadLog.clear();
        // The same user's next load resumes the download, and the log must report the 2500 bytes
        // already on disk.
        QVERIFY(load().isSuccess());
        QTRY_VERIFY_WITH_TIMEOUT(updates.last().at(0).value<BookDownloadUpdate>().phase ==
                                     BookDownloadPhase::completed,
                                 20000);
        QCOMPARE(stored("2").downloadStatus, BookDownloadStatus::downloaded);
        QVERIFY2(g_downloadLog.join('\n').contains("(had 2500 bytes locally)"),
                 qPrintable(g_downloadLog.join('\n')));
    }

    // The first user's load answers after they signed out and someone else signed in: it never
    // joins the new user's load, and its books reach neither the store nor anybody's cache.
    void aLoadOutlivingItsUserIsDropped() {
        // my-books is delayed 600 ms once, so the first load is still waiting when the user
        // changes; QTRY waits until its request has been sent.
        QVERIFY(m_server->setFault("GET", "/api/my-books",
                                   {{"type", "delay"}, {"ms", 600}, {"times", 1}}));
        auto first = m_repository->getBooks();
        QTRY_COMPARE(m_api->gets, 1);

        m_store->clear(); // what sign-out does
        UserAccountEntity omar;
        omar.id = QStringLiteral("2");
        m_session->setCurrentAccount(omar);
        // Offline, the new user's load makes its own request, a second GET, and fails instead of
        // joining the first.
        m_api->offline = true;
        const auto second = load();
        QCOMPARE(m_api->gets, 2);
        QVERIFY(second.isFailure());

        // The late answer for the first user ends as a failure, with the store empty and no cache
        // written under either user's key.
        const auto late = runTask(std::move(first));
        QVERIFY(late.isFailure());
        QVERIFY(m_store->isEmpty());
        QVERIFY(!m_storage->getString(LibraryCacheDatasource::booksKey(omar.id)));
        QVERIFY(!m_storage->getString(LibraryCacheDatasource::booksKey(mona)));
    }

    void outdatedBookWithoutPackageIsAnnouncedOncePerVersion() {
        // Book 3 has no download address.
        installFakeBook(*m_installs, mona, QStringLiteral("3"), QStringLiteral("1"));
        // Two loads give one unavailable notice, and the installed copy still counts as
        // downloaded.
        QSignalSpy events(m_repository.get(), &LibraryRepository::bookVersionUpdated);
        QVERIFY(load().isSuccess());
        QVERIFY(load().isSuccess());
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.first().first().value<BookVersionUpdateEvent>(),
                 BookVersionUpdateEvent::unavailable(QStringLiteral("Plants and Seasons")));
        QCOMPARE(stored("3").downloadStatus, BookDownloadStatus::downloaded);
    }

    void notInstalledBooksAreNeverUpgraded() {
        QSignalSpy events(m_repository.get(), &LibraryRepository::bookVersionUpdated);
        QVERIFY(load().isSuccess());
        QCOMPARE(events.count(), 0);
        // With nothing installed, no event fires and no download is running.
        QVERIFY(m_repository->activeDownloads().isEmpty());
    }

    void startDownloadUsesTheStoredAddressAndVersion() {
        QVERIFY(load().isSuccess());
        QSignalSpy updates(m_repository.get(), &LibraryRepository::downloadUpdated);
        // startDownload takes address and version from the stored book, so the installed version
        // is "1.2" and updates carry this user's id.
        m_repository->startDownload(QStringLiteral("2"));
        QTRY_VERIFY_WITH_TIMEOUT(runTask(m_downloads->isDownloaded(mona, QStringLiteral("2"))),
                                 20000);
        QCOMPARE(runTask(m_downloads->downloadedBookVersion(mona, QStringLiteral("2"))),
                 std::optional<QString>("1.2"));
        QVERIFY(!updates.isEmpty());
        QCOMPARE(updates.first().first().value<BookDownloadUpdate>().userId, mona);

        // A book without a package fails at once with the service's message.
        updates.clear();
        // Book 3 has no package, so the failed update comes without any network wait.
        m_repository->startDownload(QStringLiteral("3"));
        QTRY_VERIFY(!updates.isEmpty());
        const auto failed = updates.last().first().value<BookDownloadUpdate>();
        QCOMPARE(failed.phase, BookDownloadPhase::failed);

        // removeDownload deletes the installed copy.
        runTask(m_repository->removeDownload(QStringLiteral("2")));
        QVERIFY(!runTask(m_downloads->isDownloaded(mona, QStringLiteral("2"))));
    }

    void updatesOfAnotherUserAreNotPassedOn() {
        QSignalSpy updates(m_repository.get(), &LibraryRepository::downloadUpdated);
        // Both starts have no address and fail at once; only the update for this user is passed
        // on, and the short wait catches a late second one.
        m_downloads->start(QStringLiteral("3"), std::nullopt, QString(), QStringLiteral("2"));
        m_downloads->start(QStringLiteral("3"), std::nullopt, QString(), mona);
        QTRY_COMPARE(updates.count(), 1);
        QTest::qWait(50);
        QCOMPARE(updates.count(), 1);
        QCOMPARE(updates.first().first().value<BookDownloadUpdate>().userId, mona);
    }

    void redeemSendsTheTrimmedCodeAndReturnsTheStoredBook() {
        QVERIFY(load().isSuccess());
        const auto book =
            runTask(m_repository->redeemAccessCode(QStringLiteral("  TMB-ENGL-5555 ")));
        // The code is sent trimmed; book 5 comes back and is added to both the store and this
        // user's cache.
        QVERIFY(m_api->lastPostBody == Json({{"code", "TMB-ENGL-5555"}}));
        QVERIFY(book.has_value());
        QCOMPARE(book->id, QStringLiteral("5"));
        QCOMPARE(book->title, QStringLiteral("English Words Every Day"));
        QVERIFY(idsOf(m_store->books()).contains(QStringLiteral("5")));
        const auto cached = m_cache->loadBooks(mona);
        QVERIFY(idsOf(cached).contains(QStringLiteral("5")));
    }

    void refusedCodesRaiseAccessCodeException_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << "TMB-NOPE-0000"
                                 << "Invalid access code.";
        QTest::newRow("used") << "TMB-USED-0000"
                              << "This access code has already been used.";
    }
    // A refused code throws AccessCodeException with the server's message and kind badRequest;
    // reaching QFAIL means the code was accepted.
    void refusedCodesRaiseAccessCodeException() {
        QFETCH(QString, code);
        QFETCH(QString, message);
        try {
            (void)runTask(m_repository->redeemAccessCode(code));
            QFAIL("the code was accepted");
        } catch (const AccessCodeException& error) {
            QCOMPARE(error.message(), message);
            QCOMPARE(error.kind(), FailureKind::badRequest);
        }
    }

    void aRedeemedCodeCountsEvenWhenTheRefreshFails() {
        // The my-books refresh fails with 500, yet the redeemed book 6 is still returned.
        QVERIFY(m_server->setFault("GET", "/api/my-books",
                                   QJsonObject{{"type", "respond"}, {"status", 500}}));
        const auto book = runTask(m_repository->redeemAccessCode(QStringLiteral("TMB-SCIE-6666")));
        QVERIFY(book.has_value());
        QCOMPARE(book->id, QStringLiteral("6"));
    }

    // The cached list shows before the server answers, so it follows the device: a download
    // finished or removed since the last load is in it (the sync time stays the server's),
    // and a download cut off mid-way is not shown as running for ever.
    void theCacheFollowsDownloadsBetweenLoads() {
        QVERIFY(load().isSuccess());
        const auto syncedAt = m_repository->lastSyncedAt();
        // Returns failed for a missing id, so a lost book matches neither the downloaded nor the
        // not-downloaded checks.
        const auto cachedStatus = [this](const QString& id) {
            for (const BookEntity& book : m_cache->loadBooks(mona)) {
                if (book.id == id) {
                    return book.downloadStatus;
                }
            }
            return BookDownloadStatus::failed;
        };

        QSignalSpy updates(m_repository.get(), &LibraryRepository::downloadUpdated);
        m_repository->startDownload(QStringLiteral("2"));
        // Waits for the completed update, then until the cached list shows book 2 downloaded; the
        // sync time must not move.
        QTRY_VERIFY_WITH_TIMEOUT(!updates.isEmpty() &&
                                     updates.last().at(0).value<BookDownloadUpdate>().phase ==
                                         BookDownloadPhase::completed,
                                 20000);
        QTRY_COMPARE(cachedStatus(QStringLiteral("2")), BookDownloadStatus::downloaded);
        QCOMPARE(m_repository->lastSyncedAt(), syncedAt);

        QCOMPARE(stored(QStringLiteral("2")).downloadStatus, BookDownloadStatus::downloaded);

        // The shared list follows a removal as well as the cache.
        runTask(m_repository->removeDownload(QStringLiteral("2")));
        // After removal the store shows book 2 not downloaded with zero download progress, and the
        // cache follows.
        QCOMPARE(stored(QStringLiteral("2")).downloadStatus, BookDownloadStatus::notDownloaded);
        QCOMPARE(stored(QStringLiteral("2")).downloadProgress, 0.0);
        QTRY_COMPARE(cachedStatus(QStringLiteral("2")), BookDownloadStatus::notDownloaded);
        QCOMPARE(m_repository->lastSyncedAt(), syncedAt);

        // A list cached while book 3 was downloading, read with no download running.
        QList<BookEntity> books = m_cache->loadBooks(mona);
        // books[2] is book 3 in the server's order; saved as downloading with nothing running, it
        // must read back as not downloaded.
        BookEntity::Changes downloading;
        downloading.downloadStatus = BookDownloadStatus::downloading;
        books[2] = books[2].copyWith(downloading);
        runTask(m_cache->saveBooks(mona, books));
        m_store->clear();
        QCOMPARE(m_repository->peekCachedBooks().at(2).downloadStatus,
                 BookDownloadStatus::notDownloaded);
    }

    // Most loads bring back the list already cached: it is not written to the disk again, but a
    // list the store no longer holds (signed out) or a changed one is.
    void anUnchangedListIsNotWrittenAgain() {
        // A separate cache over the counting storage, so the repository's own writes are not
        // counted.
        auto storage = std::make_shared<CountingStorage>();
        auto cache = std::make_shared<LibraryCacheDatasource>(storage);
        const QString key = LibraryCacheDatasource::booksKey(mona);
        QList<BookEntity> books = {testBook(QStringLiteral("1")), testBook(QStringLiteral("2"))};

        // Saving the same list twice writes the list once but the sync time each time.
        runTask(cache->saveBooks(mona, books));
        runTask(cache->saveBooks(mona, books));
        QCOMPARE(storage->writes.value(key), 1);
        QCOMPARE(storage->writes.value(LibraryCacheDatasource::syncedAtKey(mona)), 2);

        // The program started again: the same list, read back, is compared by its text.
        auto restarted = std::make_shared<LibraryCacheDatasource>(storage);
        // A new cache object has no memory of the last save, so the list read back is matched
        // against the stored text and not written.
        runTask(restarted->saveBooks(mona, restarted->loadBooks(mona)));
        QCOMPARE(storage->writes.value(key), 1);

        // Once the key is removed, the same list is written again.
        runTask(storage->remove(key));
        runTask(cache->saveBooks(mona, books));
        QCOMPARE(storage->writes.value(key), 2);

        BookEntity::Changes changes;
        changes.downloadStatus = BookDownloadStatus::downloaded;
        books[1] = books[1].copyWith(changes);
        // A changed status makes updateBooks write, and the list reads back equal.
        runTask(cache->updateBooks(mona, books));
        QCOMPARE(storage->writes.value(key), 3);
        QCOMPARE(cache->loadBooks(mona), books);
    }

    // Any damage, even in the second entry only, discards the whole list.
    void damagedCacheIsIgnoredWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "[{";
        QTest::newRow("not an array") << R"({"id":"1"})";
        QTest::newRow("wrongly typed field") << R"([{"id":"1","title":"A"},{"id":2,"title":[]}])";
    }
    void damagedCacheIsIgnoredWhole() {
        QFETCH(QString, text);
        runTask(m_storage->setString(LibraryCacheDatasource::booksKey(mona), text));
        QVERIFY(m_cache->loadBooks(mona).isEmpty());
        // An unreadable sync time reads as none.
        runTask(m_storage->setString(LibraryCacheDatasource::syncedAtKey(mona), "yesterday"));
        QVERIFY(!m_cache->lastSyncedAt(mona).has_value());
    }
};

QTEST_MAIN(TestLibraryRepository)
#include "tst_library_repository.moc"
