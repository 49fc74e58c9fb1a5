/*
 * Runs sign-in, token revocation, sign-out and offline re-authentication against a live platform
 * server fixture. Each test checks what the server's answer does to the current session, the local
 * auth data, the secure token, the saved credentials and the expiry notice. init resets the server
 * and seeds two per-user keys that every ending must leave in place. It also routes the rig's 401
 * handler to the expiry coordinator through a weak pointer. The offline tests build the
 * reauthenticator on a fake network source, manual timers and a probe that returns
 * m_serverAnswersProbe, so each test decides when the server is reachable and when the re-check
 * fires.
 */
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/current_session_service.h"
#include "core/services/session/session_expiry_coordinator.h"
#include "core/services/session/session_state_cleanup.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/services/storage/in_memory_secure_token_storage.h"
#include "core/widgets/session_expiry_notice.h"
#include "features/auth/data/services/offline_session_reauthenticator.h"
#include "features/auth/domain/usecases/logout_usecase.h"
#include "features/auth/domain/usecases/reauthenticate_usecase.h"

#include "session_test_support.h"
#include "support/platform_auth_rig.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

// Sessions ended by the real server's answers, and offline sessions taken online again when the
// server comes back, end to end through the API client and the account repositories.
class TestSessionExpiryPlatformServer : public QObject, protected PlatformAuthRig {
    Q_OBJECT

    std::shared_ptr<InMemoryLocalStorageService> m_localStore;
    // Holds the token under SecureTokenStorage::tokenKey; tests read that key to tell a persisted
    // or wiped session from a kept one.
    std::shared_ptr<InMemorySecureTokenStorage> m_secrets;
    std::shared_ptr<AuthLocalDatasource> m_local;
    std::shared_ptr<CurrentSessionService> m_session;
    std::shared_ptr<SessionExpiryCoordinator> m_coordinator;
    // Starts with no connection in init; change() stands in for the system reporting a new network
    // state.
    std::shared_ptr<FakeNetworkStatusSource> m_network;
    // Timers fire only when advanced, so the 30-second re-check runs without waiting in real time.
    std::shared_ptr<ManualTimerFactory> m_timers;
    // What the connectivity probe reports. Tests set it to true just before a network change or
    // timer advance, so the server counts as reachable only from that point.
    bool m_serverAnswersProbe = false;
    std::shared_ptr<OfflineSessionReauthenticator> m_reauthenticator;
    std::unique_ptr<SessionExpiryNotice> m_notice;
    // Counts expired signals from the notice since init; the notice follows m_session.
    std::unique_ptr<QSignalSpy> m_notices;

    // Runs one request to completion and drops its answer; only the password-reset steps use it,
    // and their answers are not checked here.
    void post(const QString& path, Json body) {
        auto request = m_api->post(path, std::move(body));
        (void)runTask(std::move(request));
    }
    // Runs the event loop twice before reading the spy, so expired signals delivered through
    // queued calls are counted; the count is cumulative for the test.
    [[nodiscard]] int noticesAfterEvents() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return static_cast<int>(m_notices->count());
    }

    // Mona signed in on this device once (so her credentials are saved), then started the app
    // without a network and signed in offline. The offline copy of her record is out of date.
    void startOfflineSession() {
        // The online sign-in is what leaves the saved credentials that the later offline
        // re-authentication and the credential checks depend on.
        auto signingIn = m_repository->login(UserRole::student, monaEmail, monaPassword, false);
        QVERIFY(runTask(std::move(signingIn)).isSuccess());
        // Drops the local session just created, so only the offline session set up below remains.
        runTask(m_local->clear());
        auto offlineCopy = monaAccount();
        // A name different from the server's lets tests tell a refreshed account (server name)
        // from one still on the offline copy.
        offlineCopy.fullName = QStringLiteral("Mona (saved on this device)");
        m_local->startOfflineSession(offlineCopy);
        // Setting the account is the session change that triggers the reauthenticator's first
        // attempt.
        m_session->setCurrentAccount(offlineCopy);
    }
    void startReauthenticator() {
        // The probe lambda reads m_serverAnswersProbe at each check, so flipping the flag later
        // changes what the next check sees.
        m_reauthenticator = std::make_shared<OfflineSessionReauthenticator>(
            std::make_shared<ReauthenticateUseCase>(m_offline),
            std::make_shared<ConnectivityService>(
                m_network, [this]() -> QCoro::Task<bool> { co_return m_serverAnswersProbe; },
                m_timers),
            m_session, m_coordinator);
        // Started before any session is set, so the later setCurrentAccount is seen as the first
        // attempt.
        m_reauthenticator->start();
        // Offline: the stream re-checks every 30 s.
        QTRY_VERIFY(m_timers->hasActive(std::chrono::seconds(30)));
    }
    // The saved password stops working: Mona reset it on another device.
    void resetPasswordOnTheServer() {
        // Server-side reset in three steps: request a code, verify the code read from the
        // fixture's mail, then set a new password; after this the saved password no longer signs
        // in.
        post(QStringLiteral("/api/auth/forget-password"),
             Json{{"email", JsonText::toStd(monaEmail)}});
        const QString code = m_server->lastMailCode(monaEmail);
        // Without a mailed code the verify and new-password steps could not succeed, so the test
        // stops here.
        QVERIFY(!code.isEmpty());
        post(QStringLiteral("/api/auth/verify-forget-password"),
             Json{{"email", JsonText::toStd(monaEmail)}, {"otp", JsonText::toStd(code)}});
        post(QStringLiteral("/api/auth/new-password"),
             Json{{"email", JsonText::toStd(monaEmail)},
                  {"password", "Mona@Changed1"},
                  {"password_confirmation", "Mona@Changed1"}});
    }

private Q_SLOTS:
    void initTestCase() {
        // One server fixture serves every test; init resets its state instead of restarting it.
        m_server = std::make_unique<PlatformServerFixture>();
        QVERIFY(m_server->isRunning());
    }

    void init() {
        // Clears tokens and faults left by the previous test.
        QVERIFY(m_server->reset());
        // Seeded keys stand for per-user data; tests check they outlive sign-out and expiry.
        m_localStore = std::make_shared<InMemoryLocalStorageService>(QHash<QString, QString>{
            {"reader_progress_2", R"({"page":4})"},
            {"library_cache_books_1", "[]"},
        });
        m_secrets = std::make_shared<InMemorySecureTokenStorage>();
        m_local = std::make_shared<AuthLocalDatasource>(m_localStore, m_secrets);
        m_session = std::make_shared<CurrentSessionService>();
        m_coordinator =
            std::make_shared<SessionExpiryCoordinator>(m_local, m_session, m_localStore);
        // The callback holds only a weak pointer, so it never keeps the coordinator alive; once
        // the coordinator is gone lock() yields null and the 401 is ignored.
        std::weak_ptr<SessionExpiryCoordinator> coordinator = m_coordinator;
        setUpAccounts(m_local, m_secrets, SessionLifetime::systemClock(), [coordinator] {
            if (auto c = coordinator.lock()) {
                c->handleUnauthorized();
            }
        });
        // Every test starts offline.
        m_network = std::make_shared<FakeNetworkStatusSource>(
            QList{NetworkStatusSource::ConnectionKind::none});
        m_timers = std::make_shared<ManualTimerFactory>();
        m_serverAnswersProbe = false;
        m_notice = std::make_unique<SessionExpiryNotice>();
        m_notice->setSession(m_session.get());
        m_notices = std::make_unique<QSignalSpy>(m_notice.get(), &SessionExpiryNotice::expired);
    }

    void cleanup() {
        // The reauthenticator goes first, so it no longer reacts to the network or timers. The spy
        // is destroyed before the notice it watches.
        m_reauthenticator.reset();
        m_notices.reset();
        m_notice.reset();
    }

    // Wrong password at sign-in: 401, but nobody was signed in.
    void refusedSignInEndsNothing() {
        // A refused sign-in must not emit changed at all.
        QSignalSpy changes(m_session.get(), &CurrentSessionService::changed);
        auto signingIn = m_repository->login(UserRole::student, monaEmail, "wrong-password", true);
        const auto result = runTask(std::move(signingIn));
        QVERIFY(result.isFailure());
        // The failure is classed as unauthorized, yet nothing ends because no session existed.
        QCOMPARE(result.failure().kind(), FailureKind::unauthorized);
        QCOMPARE(noticesAfterEvents(), 0);
        QCOMPARE(changes.count(), 0);
        QVERIFY(m_localStore->getString("reader_progress_2").has_value());
    }

    void revokedTokenEndsTheSessionOnce_data() {
        QTest::addColumn<bool>("signedOutElsewhere");
        // Two ways the token stops working: logged out through another client with the same token,
        // or dropped by a server reset.
        QTest::newRow("token signed out by another client") << true;
        QTest::newRow("server forgot every token") << false;
    }
    void revokedTokenEndsTheSessionOnce() {
        QFETCH(bool, signedOutElsewhere);
        auto signingIn = m_repository->login(UserRole::student, monaEmail, monaPassword, true);
        const auto signedIn = runTask(std::move(signingIn));
        QVERIFY(signedIn.isSuccess());
        m_session->setCurrentAccount(signedIn.data());
        // Confirms the token is accepted before revoking it, so the 401 below comes from the
        // revocation.
        QVERIFY(tokenWorks());

        if (signedOutElsewhere) {
            const QString token = m_local->token().value_or(QString());
            // A second client sending the same token; its logout invalidates the token on the
            // server while m_api still holds it.
            auto other = m_server->apiClient([token] { return token; });
            auto signingOut = other->post(QStringLiteral("/api/auth/logout"));
            (void)runTask(std::move(signingOut));
        } else {
            QVERIFY(m_server->reset());
        }

        // The library and the home screen ask at the same time; both get 401.
        QSignalSpy ended(m_coordinator.get(), &SessionExpiryCoordinator::sessionEnded);
        int refused = 0;
        // Counts only unauthorized failures. Any other failure is swallowed, so the count stays
        // below 2 and the QTRY below times out.
        auto fetch = [](std::shared_ptr<ApiConsumer> api, int* refusedCount) -> QCoro::Task<> {
            try {
                auto request = api->get(QStringLiteral("/api/my-books"));
                co_await std::move(request);
            } catch (const Failure& failure) {
                if (failure.kind() == FailureKind::unauthorized) {
                    ++*refusedCount;
                }
            }
        };
        auto first = fetch(m_api, &refused);
        auto second = fetch(m_api, &refused);
        QTRY_COMPARE(refused, 2);
        // Two 401s must end the session exactly once.
        QTRY_COMPARE(ended.count(), 1);

        // The ending wipes the in-memory account, local session, token and saved account, and
        // shows one notice.
        QCOMPARE(noticesAfterEvents(), 1);
        QVERIFY(!m_session->hasAccount());
        QVERIFY(!m_local->hasSession());
        QVERIFY(!m_secrets->contains(SecureTokenStorage::tokenKey));
        QVERIFY(!m_localStore->getString(AuthLocalDatasource::accountKey).has_value());
        QVERIFY(m_localStore->getString("reader_progress_2").has_value());
        QVERIFY(m_localStore->getString("library_cache_books_1").has_value());
        // The offline credentials stay: the password itself was not refused.
        QVERIFY(runTask(m_credentials->findByIdentifier(monaEmail)).has_value());
    }

    // Sign-out runs the same clean-up as expiry, as the registry wires it, and shows no notice.
    void signOutKeepsReadingPositionsAndPerUserData() {
        auto signingIn = m_repository->login(UserRole::student, monaEmail, monaPassword, true);
        const auto signedIn = runTask(std::move(signingIn));
        QVERIFY(signedIn.isSuccess());
        m_session->setCurrentAccount(signedIn.data());
        int pauses = 0;
        auto store = m_localStore;
        SessionCleanupHooks hooks;
        // Counts calls so the test can check the cleanup ran its pause hook exactly once.
        hooks.pauseAllDownloads = [&pauses]() -> QCoro::Task<> {
            ++pauses;
            co_return;
        };
        // The cleanup captures the store and hooks by value. The hook captures pauses by
        // reference, and pauses outlives the logout call.
        LogoutUseCase logout(m_repository, m_session, m_localStore, [store, hooks] {
            return clearNonNamespacedSessionState(store, hooks);
        });

        runTask(logout.call());
        QVERIFY(!m_session->hasAccount());
        QVERIFY(!m_local->hasSession());
        QCOMPARE(pauses, 1);
        QVERIFY(m_localStore->getString("reader_progress_2").has_value());
        QVERIFY(m_localStore->getString("library_cache_books_1").has_value());
        // Sign-out is not expiry: no notice, and sessionExpired stays false.
        QCOMPARE(noticesAfterEvents(), 0);
        QVERIFY(!m_session->sessionExpired());
    }

    void offlineSessionGoesOnlineWhenTheServerIsBack_data() {
        QTest::addColumn<bool>("byRecheck");
        // The two triggers for a new attempt: a network change, or the timer re-check with the
        // network still reported as none.
        QTest::newRow("the system reports a network") << false;
        QTest::newRow("the 30-second re-check reaches the server") << true;
    }
    void offlineSessionGoesOnlineWhenTheServerIsBack() {
        QFETCH(bool, byRecheck);
        startReauthenticator();
        QSignalSpy finished(m_reauthenticator.get(),
                            &OfflineSessionReauthenticator::attemptFinished);
        startOfflineSession();
        QTRY_COMPARE(finished.count(), 1); // the session change tried, but offline
        // The first attempt found the server unreachable, so no local session was created.
        QVERIFY(!m_local->hasSession());

        m_serverAnswersProbe = true;
        if (byRecheck) {
            // Firing the 30-second timer runs the re-check, which now sees the probe answer true.
            m_timers->advance(std::chrono::seconds(30));
        } else {
            m_network->change({NetworkStatusSource::ConnectionKind::wifi});
        }
        QTRY_COMPARE(finished.count(), 2);

        // The regained session is held but not persisted, and no token is written to the secure
        // store.
        QVERIFY(m_local->hasSession());
        QVERIFY(!m_local->isPersisted());
        QVERIFY(!m_secrets->contains(SecureTokenStorage::tokenKey));
        // Name and city now come from the server, replacing the offline copy's values.
        QCOMPARE(m_session->currentAccount()->fullName, QStringLiteral("Mona Adel"));
        QCOMPARE(m_session->currentAccount()->city, std::optional<QString>("Cairo"));
        QCOMPARE(noticesAfterEvents(), 0);
        QVERIFY(!m_session->sessionExpired());
        QVERIFY(tokenWorks());
        QVERIFY(m_localStore->getString("reader_progress_2").has_value());
    }

    void serverAnswerDecidesTheOfflineSession_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("ends");
        // Only answers that reject the password end the session (reset, 401, 422). The other
        // answers leave the session and the credentials in place.
        QTest::newRow("password reset on the server") << "reset" << true;
        QTest::newRow("sign-in answers 401") << "401" << true;
        QTest::newRow("sign-in answers 422") << "422" << true;
        // Say nothing about the password: the session and the credentials stay.
        QTest::newRow("sign-in answers 404") << "404" << false;
        QTest::newRow("sign-in answers 408") << "408" << false;
        QTest::newRow("sign-in answers 429") << "429" << false;
        QTest::newRow("server error") << "500" << false;
        QTest::newRow("connection closed") << "close" << false;
    }
    void serverAnswerDecidesTheOfflineSession() {
        QFETCH(QString, change);
        QFETCH(bool, ends);
        startReauthenticator();
        QSignalSpy finished(m_reauthenticator.get(),
                            &OfflineSessionReauthenticator::attemptFinished);
        startOfflineSession();
        QTRY_COMPARE(finished.count(), 1);

        const QString login = QStringLiteral("/api/auth/login");
        if (change == "reset") {
            resetPasswordOnTheServer();
        } else if (change == "close") {
            // A close fault makes the server drop the connection on login instead of answering.
            QVERIFY(m_server->setFault("POST", login, QJsonObject{{"type", "close"}}));
        } else {
            const int status = change.toInt();
            // Nested ternary picks a message per status, e.g. 408 and 429 both fall through to the
            // default.
            const QString message = status == 422   ? "The password field is incorrect."
                                    : status == 401 ? "Invalid credentials"
                                    : status == 500 ? "Server Error"
                                                    : "Try again later";
            const QJsonObject body{{"status", false}, {"message", message}};
            // The respond fault returns the given status and JSON body for every login POST until
            // cleared.
            QVERIFY(m_server->setFault(
                "POST", login,
                QJsonObject{{"type", "respond"},
                            {"status", status},
                            {"body", QString::fromUtf8(QJsonDocument(body).toJson())},
                            {"content_type", "application/json"}}));
        }

        m_serverAnswersProbe = true;
        m_network->change({NetworkStatusSource::ConnectionKind::ethernet});
        QTRY_COMPARE(finished.count(), 2);

        // Checks the saved credentials by user id "1", the id the offline account's credentials
        // are expected under.
        const bool credentialsKept = runTask(m_credentials->findByUserId("1")).has_value();
        if (ends) {
            // An ending clears both accounts, shows one notice and deletes the saved credentials,
            // but keeps the per-user keys.
            QVERIFY(!m_session->hasAccount());
            QVERIFY(!m_local->account().has_value());
            QCOMPARE(noticesAfterEvents(), 1);
            QVERIFY(!credentialsKept);
            QVERIFY(m_localStore->getString("reader_progress_2").has_value());
            QVERIFY(m_localStore->getString("library_cache_books_1").has_value());
            return;
        }
        // Kept: still the offline copy, no local session, no notice, credentials intact.
        QCOMPARE(m_session->currentAccount()->fullName,
                 QStringLiteral("Mona (saved on this device)"));
        QVERIFY(!m_local->hasSession());
        QCOMPARE(noticesAfterEvents(), 0);
        QVERIFY(credentialsKept);

        // The network drops; the next time it comes back the server answers again.
        m_serverAnswersProbe = false;
        m_network->change({NetworkStatusSource::ConnectionKind::none});
        // Going back offline arms the 30-second re-check again.
        QTRY_VERIFY(m_timers->hasActive(std::chrono::seconds(30)));
        // The empty fault lets the next login through, which the checks below rely on.
        QVERIFY(m_server->setFault("POST", login, QJsonObject{}));
        m_serverAnswersProbe = true;
        m_network->change({NetworkStatusSource::ConnectionKind::wifi});
        // Third attempt, now against a server that accepts the saved password.
        QTRY_COMPARE(finished.count(), 3);
        QVERIFY(m_local->hasSession());
        QCOMPARE(m_session->currentAccount()->fullName, QStringLiteral("Mona Adel"));
        QCOMPARE(noticesAfterEvents(), 0);
    }

    // The re-authentication's answer comes after the user signed out (and maybe someone else
    // signed in): accepted or refused, it changes nothing.
    void lateReauthenticationChangesNothing_data() {
        QTest::addColumn<bool>("passwordReset");
        QTest::addColumn<bool>("nextUser");
        QTest::newRow("accepted after sign-out") << false << false;
        // Rows cross the late answer (accepted, or refused by a reset password) with whether
        // another user has signed in by the time it arrives.
        QTest::newRow("refused after sign-out") << true << false;
        QTest::newRow("accepted after the next user signed in") << false << true;
        QTest::newRow("refused after the next user signed in") << true << true;
    }
    void lateReauthenticationChangesNothing() {
        QFETCH(bool, passwordReset);
        QFETCH(bool, nextUser);
        startReauthenticator();
        QSignalSpy finished(m_reauthenticator.get(),
                            &OfflineSessionReauthenticator::attemptFinished);
        startOfflineSession();
        QTRY_COMPARE(finished.count(), 1);
        if (passwordReset) {
            resetPasswordOnTheServer();
        }
        // Delays one login answer by 1.5 s, so the sign-out below happens while the attempt is
        // still waiting.
        QVERIFY(m_server->setFault("POST", QStringLiteral("/api/auth/login"),
                                   QJsonObject{{"type", "delay"}, {"ms", 1500}, {"times", 1}}));

        m_serverAnswersProbe = true;
        m_network->change({NetworkStatusSource::ConnectionKind::ethernet});
        // Waits for the attempt to start; a sign-out before that would not test a late answer.
        QTRY_VERIFY(m_reauthenticator->isAttemptInProgress());
        // An empty cleanup function: only the session itself is dropped here.
        LogoutUseCase logout(m_repository, m_session, m_localStore, {});
        runTask(logout.call());
        QVERIFY(!m_session->hasAccount());
        std::optional<UserAccountEntity> sara;
        if (nextUser) {
            auto signingIn =
                m_repository->login(UserRole::teacher, "sara.teacher", "Sara@12345", true);
            const auto signedIn = runTask(std::move(signingIn));
            QVERIFY(signedIn.isSuccess());
            sara = signedIn.data();
            m_session->setCurrentAccount(sara);
        }
        // A 10 s limit, well above the 1.5 s delay, so the delayed answer can arrive.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);

        // The late answer must neither bring back the student nor replace the teacher (sara stays
        // nullopt when no one signed in).
        QCOMPARE(m_session->currentAccount(), sara);
        // Local session, saved account and token exist only for the teacher; the late answer
        // writes or wipes none of them.
        QCOMPARE(m_local->hasSession(), nextUser);
        QCOMPARE(m_local->account().has_value(), nextUser);
        QCOMPARE(m_secrets->contains(SecureTokenStorage::tokenKey), nextUser);
        if (nextUser) {
            QCOMPARE(m_local->account()->id, sara->id);
            QVERIFY(tokenWorks());
        }
        QCOMPARE(noticesAfterEvents(), 0);
        QVERIFY(!m_session->sessionExpired());
        // Even a late refusal leaves the student's credentials, because it is ignored.
        QVERIFY(runTask(m_credentials->findByUserId("1")).has_value());
    }
};

QTEST_GUILESS_MAIN(TestSessionExpiryPlatformServer)
#include "tst_session_expiry_platform_server.moc"
