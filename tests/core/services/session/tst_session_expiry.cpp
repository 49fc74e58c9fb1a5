/*
 * Tests how a signed-in session ends. They cover the coordinator's handling of unauthorized
 * answers and local expiry, the watcher's lifetime check when the application becomes active, and
 * the reauthenticator's turning of an offline session into an online one. Before each test, init
 * builds fresh in-memory stores: a key/value store seeded with reading positions, a library cache
 * and a setting, and secret storage behind a GatedSecretStore. The coordinator's cleanup hooks
 * count download pauses and library clears. A spy on the notice widget counts the expiry notices
 * shown. The clock is m_now, read through a lambda, so a test moves time by assigning to it.
 */
#include "core/network/failure.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/current_session_service.h"
#include "core/services/session/application_state_source.h"
#include "core/services/session/session_expiry_coordinator.h"
#include "core/services/session/session_expiry_watcher.h"
#include "core/services/session/session_state_cleanup.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/services/storage/in_memory_secure_token_storage.h"
#include "core/widgets/session_expiry_notice.h"
#include "features/auth/data/datasources/auth_local_datasource.h"
#include "features/auth/data/services/offline_session_reauthenticator.h"
#include "features/auth/domain/repositories/offline_auth_repository.h"
#include "features/auth/domain/usecases/reauthenticate_usecase.h"

#include "features/auth/app_logger_capture.h"
#include "session_test_support.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

#include <deque>

namespace {

// Also checked against the log lines, to show that the secret never appears in a message.
const QString token = QStringLiteral("token-of-mona");

// Re-authentication whose answers the test lines up; each call may wait for a gate first.
class ScriptedOfflineAuthRepository : public OfflineAuthRepository {
public:
    // The local datasource is kept so that a successful answer can save a session the way a real
    // sign-in does.
    explicit ScriptedOfflineAuthRepository(std::shared_ptr<AuthLocalDatasource> local)
        : m_local(std::move(local)) {}

    // Always fails; these tests reach the repository only through reauthenticate.
    QCoro::Task<ApiResult<UserAccountEntity>> loginOffline(UserRole, QString, QString) override {
        co_return ApiResult<UserAccountEntity>::failure(Failure());
    }
    QCoro::Task<ApiResult<UserAccountEntity>> reauthenticate() override {
        // Counted before the gate, so an attempt that is still waiting already shows in calls.
        ++calls;
        if (gate) {
            co_await *gate;
        }
        // One-shot: the flag is cleared before the throw, so only the next call throws.
        if (throwNext) {
            throwNext = false;
            throw std::runtime_error("secret store locked");
        }
        // Unlike throwNext, a set failure answers every later call.
        if (failure) {
            co_return ApiResult<UserAccountEntity>::failure(*failure);
        }
        // As the real sign-in does: the session now holds a token.
        auto account = monaAccount();
        account.fullName = QStringLiteral("Mona Adel (server)");
        // Saved with rememberMe false, so after success the session holds a token but is not
        // persisted.
        auto saving = m_local->saveSession(false, token, account);
        co_await std::move(saving);
        co_return ApiResult<UserAccountEntity>::success(account);
    }
    [[nodiscard]] bool needsReauthentication() const override {
        // True when an account is stored but no token is, which is the state startOfflineSession
        // leaves.
        return !m_local->hasSession() && m_local->account().has_value();
    }
    QCoro::Task<bool> hasSavedCredentials() override { co_return true; }

    int calls = 0;
    std::shared_ptr<TestGate> gate;
    std::optional<Failure> failure;
    bool throwNext = false;

private:
    std::shared_ptr<AuthLocalDatasource> m_local;
};

} // namespace

// Ending a session by expiry, the lifetime check on resume and the re-authentication of offline
// sessions, over in-memory stores.
class TestSessionExpiry : public QObject {
    Q_OBJECT

    QDateTime m_now;
    std::shared_ptr<InMemoryLocalStorageService> m_localStore;
    std::shared_ptr<InMemorySecureTokenStorage> m_secrets;
    // Wraps m_secrets, and m_local writes through it. The tests can then inspect m_secrets
    // directly and still hold removals at the gate.
    std::shared_ptr<GatedSecretStore> m_gatedSecrets;
    std::shared_ptr<AuthLocalDatasource> m_local;
    std::shared_ptr<CurrentSessionService> m_session;
    std::shared_ptr<SessionExpiryCoordinator> m_coordinator;
    std::unique_ptr<SessionExpiryNotice> m_notice;
    std::unique_ptr<QSignalSpy> m_notices;
    // Both counters are incremented by the cleanup hooks and reset in init.
    int m_pauses = 0;
    int m_libraryClears = 0;

    // A signed-in user with reading positions and per-user caches on the device.
    void signIn(bool rememberMe) {
        // rememberMe decides whether the session is persisted. The watcher test depends on this to
        // tell a persisted session from a memory-only one.
        runTask(m_local->saveSession(rememberMe, token, monaAccount()));
        m_session->setCurrentAccount(monaAccount());
    }
    void startOfflineSession() {
        m_local->startOfflineSession(monaAccount());
        m_session->setCurrentAccount(monaAccount());
    }
    // Two event-loop passes let queued deliveries reach the notice before its expired signals are
    // counted.
    [[nodiscard]] int noticesAfterEvents() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return static_cast<int>(m_notices->count());
    }
    // Checks every layer: the in-memory account, the datasource's token and account, the secret
    // entry and the stored account key.
    [[nodiscard]] bool sessionIsGone() const {
        return !m_session->hasAccount() && !m_local->hasSession() &&
               !m_local->account().has_value() &&
               !m_secrets->contains(SecureTokenStorage::tokenKey) &&
               !m_localStore->getString(AuthLocalDatasource::accountKey).has_value();
    }

private Q_SLOTS:
    void init() {
        // A fixed start time makes month offsets in the watcher test come out the same on every
        // run.
        m_now = QDateTime(QDate(2025, 11, 30), QTime(10, 0));
        // Seeds data that every cleanup test expects to survive: two reading positions, a library
        // cache and a theme setting.
        m_localStore = std::make_shared<InMemoryLocalStorageService>(QHash<QString, QString>{
            {"reader_progress_12", R"({"page":4})"},
            {"reader_progress_7_3", R"({"page":9})"},
            {"library_cache_books_1", "[]"},
            {"tallowmere.settings.theme", "dark"},
        });
        m_secrets = std::make_shared<InMemorySecureTokenStorage>();
        m_gatedSecrets = std::make_shared<GatedSecretStore>(m_secrets);
        m_local = std::make_shared<AuthLocalDatasource>(m_localStore, m_gatedSecrets,
                                                        [this] { return m_now; });
        m_session = std::make_shared<CurrentSessionService>();
        m_pauses = 0;
        m_libraryClears = 0;
        SessionCleanupHooks hooks;
        hooks.pauseAllDownloads = [this]() -> QCoro::Task<> {
            ++m_pauses;
            co_return;
        };
        hooks.clearLibraryBooks = [this] { ++m_libraryClears; };
        m_coordinator = std::make_shared<SessionExpiryCoordinator>(m_local, m_session, m_localStore,
                                                                   std::move(hooks));
        m_notice = std::make_unique<SessionExpiryNotice>();
        // The notice follows m_session, so its expired signal fires when the session ends.
        m_notice->setSession(m_session.get());
        m_notices = std::make_unique<QSignalSpy>(m_notice.get(), &SessionExpiryNotice::expired);
    }

    // The spy watches the notice, so it is destroyed first. The other shared pointers are replaced
    // by the next init.
    void cleanup() {
        m_notices.reset();
        m_notice.reset();
        m_coordinator.reset();
    }

    void cleanupKeepsReadingPositionsAndPerUserData_data() {
        QTest::addColumn<bool>("withHooks");
        // The second row uses empty hooks, to show that cleanup runs without them.
        QTest::newRow("downloads and library present") << true;
        QTest::newRow("no downloads or library yet") << false;
    }
    void cleanupKeepsReadingPositionsAndPerUserData() {
        QFETCH(bool, withHooks);
        SessionCleanupHooks hooks;
        if (withHooks) {
            hooks.pauseAllDownloads = [this]() -> QCoro::Task<> {
                ++m_pauses;
                co_return;
            };
            hooks.clearLibraryBooks = [this] { ++m_libraryClears; };
        }
        // All four seeded keys must survive, and each present hook must run exactly once.
        runTask(clearNonNamespacedSessionState(m_localStore, hooks));
        // Reading positions are kept per user now; old ones wait for the next sign-in.
        const QSet<QString> kept{"reader_progress_12", "reader_progress_7_3",
                                 "library_cache_books_1", "tallowmere.settings.theme"};
        QCOMPARE(m_localStore->keys(), kept);
        QCOMPARE(m_pauses, withHooks ? 1 : 0);
        QCOMPARE(m_libraryClears, withHooks ? 1 : 0);

        // Nothing left to remove the second time.
        runTask(clearNonNamespacedSessionState(m_localStore, hooks));
        QCOMPARE(m_localStore->keys(), kept);
    }

    // A wrong password at sign-in also answers 401; nobody is signed in then.
    void unauthorizedWhileSignedOutEndsNothing() {
        QSignalSpy changes(m_session.get(), &CurrentSessionService::changed);
        // With no account there is nothing to end, so no signal, notice or hook fires.
        m_coordinator->handleUnauthorized();
        QVERIFY(!m_coordinator->isEnding());
        QCOMPARE(noticesAfterEvents(), 0);
        QCOMPARE(changes.count(), 0);
        QVERIFY(!m_session->sessionExpired());
        QVERIFY(m_localStore->getString("reader_progress_12").has_value());
        QCOMPARE(m_pauses, 0);
    }

    // Answers of requests sent together arrive while the first ending is still under way.
    void unauthorizedAnswersArrivingTogetherEndTheSessionOnce() {
        signIn(true);
        // The gate holds the ending at its removal of the stored secret, so the later calls arrive
        // while the ending is still in progress.
        auto gate = std::make_shared<TestGate>();
        m_gatedSecrets->gate = gate;
        QSignalSpy changes(m_session.get(), &CurrentSessionService::changed);
        QSignalSpy ended(m_coordinator.get(), &SessionExpiryCoordinator::sessionEnded);

        m_coordinator->handleUnauthorized(); // returns at once, the ending waits for the store
        QVERIFY(m_coordinator->isEnding());
        QVERIFY(!m_local->hasSession()); // requests sent from now on carry no token
        // Arrives while the first ending is in progress; it must not start a second one.
        m_coordinator->handleUnauthorized();
        bool localExpiryDone = false;
        // The lambda has no captures and takes its state as parameters, which are copied into the
        // coroutine frame. A capture would dangle once the temporary lambda is destroyed.
        auto local = [](std::shared_ptr<SessionExpiryCoordinator> coordinator,
                        bool* done) -> QCoro::Task<> {
            auto ending = coordinator->handleLocalExpiry();
            co_await std::move(ending);
            *done = true;
        }(m_coordinator, &localExpiryDone);
        m_coordinator->handleUnauthorized();
        // All three unauthorized calls and the local expiry share one ending, so only one removal
        // waits at the gate.
        QCOMPARE(gate->waiting(), 1);
        // Local expiry waits for the ending already under way instead of finishing early.
        QVERIFY(!localExpiryDone);

        gate->open();
        QTRY_COMPARE(ended.count(), 1);
        QTRY_VERIFY(localExpiryDone);
        // One ending means exactly one change signal, one notice, one download pause and one
        // library clear.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(noticesAfterEvents(), 1);
        QVERIFY(sessionIsGone());
        QCOMPARE(m_pauses, 1);
        QCOMPARE(m_libraryClears, 1);
        QVERIFY(m_localStore->getString("reader_progress_12").has_value());
        QVERIFY(m_localStore->getString("library_cache_books_1").has_value());

        // A late answer of the same burst finds nobody signed in.
        m_coordinator->handleUnauthorized();
        // After the ending there is no account, so the late answer is ignored, as in the
        // signed-out test.
        QCOMPARE(noticesAfterEvents(), 1);
        QCOMPARE(ended.count(), 1);
    }

    // The in-memory session is forgotten first, so a broken secret store still signs the user out.
    void endingGoesOnWhenTheSecretStoreFails() {
        signIn(true);
        LogCapture log;
        // The secret store now fails. The account and token must still go, and the failure must be
        // logged once.
        m_secrets->setFailing(true);
        runTask(m_coordinator->handleLocalExpiry());
        QVERIFY(!m_session->hasAccount());
        QVERIFY(!m_local->hasSession());
        QCOMPARE(noticesAfterEvents(), 1);
        QVERIFY(m_localStore->getString("reader_progress_7_3").has_value());
        QCOMPARE(m_pauses, 1);
        QCOMPARE(log.lines.size(), 1);
        QVERIFY(log.lines.first().contains(QStringLiteral("stored session not removed")));
        // The log line must not contain the secret.
        QVERIFY(!log.lines.first().contains(token));
    }

    void watcherEndsOnlyAStalePersistedSessionOnResume_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("monthsLater");
        QTest::addColumn<bool>("ends");
        // A persisted session that is 3 months past sign-in is stale, while one at 2 months is
        // not. Memory-only and offline sessions never end on resume, even after 7 months.
        QTest::newRow("persisted, limit passed while away") << "persisted" << 3 << true;
        QTest::newRow("persisted, within its lifetime") << "persisted" << 2 << false;
        QTest::newRow("memory-only, long past the limit") << "memory" << 7 << false;
        QTest::newRow("offline, long past the limit") << "offline" << 7 << false;
    }
    void watcherEndsOnlyAStalePersistedSessionOnResume() {
        QFETCH(QString, kind);
        QFETCH(int, monthsLater);
        QFETCH(bool, ends);
        if (kind == "offline") {
            startOfflineSession();
        } else {
            signIn(kind == "persisted");
        }
        auto lifecycle = std::make_shared<FakeApplicationStateSource>();
        SessionExpiryWatcher watcher(m_local, m_coordinator, lifecycle);
        QSignalSpy ended(m_coordinator.get(), &SessionExpiryCoordinator::sessionEnded);

        // Time moves and the app becomes active before start, so this first check shows the
        // watcher ignores events until it is started.
        m_now = SessionLifetime::addMonths(m_now, monthsLater);
        lifecycle->change(Qt::ApplicationActive);
        QCOMPARE(ended.count(), 0); // not started yet

        watcher.start();
        // A second start must not add a second listener; only one ending is expected.
        watcher.start();
        QVERIFY(watcher.isStarted());
        // Hidden and inactive states do not trigger the check; only becoming active does.
        lifecycle->change(Qt::ApplicationHidden); // minimised
        lifecycle->change(Qt::ApplicationInactive);
        QCoreApplication::processEvents();
        QCOMPARE(ended.count(), 0);
        QVERIFY(m_session->hasAccount());

        lifecycle->change(Qt::ApplicationActive); // restored
        if (ends) {
            QTRY_COMPARE(ended.count(), 1);
            QVERIFY(sessionIsGone());
            QCOMPARE(noticesAfterEvents(), 1);
            QVERIFY(m_localStore->getString("reader_progress_12").has_value());
        } else {
            QCOMPARE(noticesAfterEvents(), 0);
            QCOMPARE(ended.count(), 0);
            QVERIFY(m_session->hasAccount());
        }
    }

    void reauthenticationOutcomes_data() {
        // failureKind -1: the server accepts the saved credentials.
        QTest::addColumn<int>("failureKind");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("sessionEnds");
        QTest::newRow("success") << -1 << true << false;
        QTest::newRow("offline: not even tried") << -1 << false << false;
        // Only unauthorized and bad-request rejections end the offline session; network, server
        // and unknown failures keep it.
        QTest::newRow("rejected: unauthorized") << int(FailureKind::unauthorized) << true << true;
        QTest::newRow("rejected: bad request") << int(FailureKind::badRequest) << true << true;
        QTest::newRow("network") << int(FailureKind::network) << true << false;
        QTest::newRow("server") << int(FailureKind::server) << true << false;
        QTest::newRow("unknown") << int(FailureKind::unknown) << true << false;
    }
    void reauthenticationOutcomes() {
        QFETCH(int, failureKind);
        QFETCH(bool, online);
        QFETCH(bool, sessionEnds);
        const bool failure = failureKind >= 0;
        startOfflineSession();
        auto repository = std::make_shared<ScriptedOfflineAuthRepository>(m_local);
        if (failure) {
            repository->failure = Failure(QStringLiteral("refused"), FailureKind(failureKind));
        }
        // The online column decides whether the fake reports wifi or no connection.
        auto connectivity = std::make_shared<ConnectivityService>(
            std::make_shared<FakeNetworkStatusSource>(
                QList{online ? NetworkStatusSource::ConnectionKind::wifi
                             : NetworkStatusSource::ConnectionKind::none}),
            []() -> QCoro::Task<bool> { co_return false; });
        auto reauthenticator = std::make_shared<OfflineSessionReauthenticator>(
            std::make_shared<ReauthenticateUseCase>(repository), connectivity, m_session,
            m_coordinator);

        runTask(reauthenticator->attempt());
        QVERIFY(!reauthenticator->isAttemptInProgress());
        // Offline, the repository is never called.
        QCOMPARE(repository->calls, online ? 1 : 0);
        if (sessionEnds) {
            QVERIFY(sessionIsGone());
            QCOMPARE(noticesAfterEvents(), 1);
        } else if (online && !failure) {
            // The server's account replaces the local one, and the new token is held only in
            // memory.
            QCOMPARE(m_session->currentAccount()->fullName, QStringLiteral("Mona Adel (server)"));
            QVERIFY(m_local->hasSession());
            QVERIFY(!m_local->isPersisted());
            QCOMPARE(noticesAfterEvents(), 0);
            // Online now: nothing more to do.
            runTask(reauthenticator->attempt());
            QCOMPARE(repository->calls, 1);
        } else {
            // A failure that keeps the session leaves the account unchanged and still without a
            // token.
            QCOMPARE(m_session->currentAccount(), std::optional<UserAccountEntity>(monaAccount()));
            QVERIFY(!m_local->hasSession());
            QCOMPARE(noticesAfterEvents(), 0);
        }
    }

    // Triggers that arrive during an attempt do not start another; an error clears the mark.
    void attemptsNeverOverlapAndErrorsClearTheMark() {
        using Kind = NetworkStatusSource::ConnectionKind;
        auto repository = std::make_shared<ScriptedOfflineAuthRepository>(m_local);
        // The network starts offline. The ManualTimerFactory lets the test see which re-check
        // timers are active.
        auto source = std::make_shared<FakeNetworkStatusSource>(QList{Kind::none});
        auto timers = std::make_shared<ManualTimerFactory>();
        auto connectivity = std::make_shared<ConnectivityService>(
            source, []() -> QCoro::Task<bool> { co_return false; }, timers);
        auto reauthenticator = std::make_shared<OfflineSessionReauthenticator>(
            std::make_shared<ReauthenticateUseCase>(repository), connectivity, m_session,
            m_coordinator);
        QSignalSpy finished(reauthenticator.get(), &OfflineSessionReauthenticator::attemptFinished);
        reauthenticator->start();
        // A second start must not add more triggers.
        reauthenticator->start();
        QVERIFY(reauthenticator->isStarted());
        // The stream has said "offline" once it re-checks every 30 s.
        QTRY_VERIFY(timers->hasActive(std::chrono::seconds(30)));

        startOfflineSession(); // a session change is a trigger; offline, so nothing is tried
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(repository->calls, 0);

        // The network returns and the attempt throws: the mark is cleared for the next trigger.
        repository->throwNext = true;
        source->change({Kind::wifi});
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(repository->calls, 1);
        QVERIFY(!reauthenticator->isAttemptInProgress());
        // The exception left no token behind, and the in-progress mark was cleared.
        QVERIFY(!m_local->hasSession());

        auto gate = std::make_shared<TestGate>();
        repository->gate = gate;
        // Going offline and then back on ethernet triggers an attempt, which waits at the
        // repository's gate.
        source->change({Kind::none});
        source->change({Kind::ethernet});
        QTRY_COMPARE(gate->waiting(), 1);
        QVERIFY(reauthenticator->isAttemptInProgress());
        // More triggers while the attempt waits for the server.
        source->change({Kind::none});
        source->change({Kind::wifi});
        // A changed account is another session-change trigger, arriving while the attempt is still
        // waiting.
        m_session->setCurrentAccount(monaAccount().copyWith(QStringLiteral("Other School")));
        QCoreApplication::processEvents();
        // Still 2: none of the triggers during the attempt started another call.
        QCOMPARE(repository->calls, 2);

        gate->open();
        QTRY_COMPARE(finished.count(), 3);
        // The triggers queued while the attempt waited start no new attempt after it ends, so
        // finished goes up by one.
        QCOMPARE(repository->calls, 2);
        QVERIFY(m_local->hasSession());
        QCOMPARE(m_session->currentAccount()->fullName, QStringLiteral("Mona Adel (server)"));
        QCOMPARE(noticesAfterEvents(), 0);
    }
};

// A test main without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestSessionExpiry)
#include "tst_session_expiry.moc"
