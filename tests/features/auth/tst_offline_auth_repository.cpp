/*
 * Drives offline sign-in, re-authentication, session restore and sign-out through the use cases
 * over the real online and offline repositories, with FakeAuthRig supplying the scripted API, the
 * local and secret stores, the credential store and a manual clock. init rebuilds the rig and an
 * OfflineAuthRepositoryImpl over the rig's credential store, local datasource and online
 * repository, so each test starts with nothing saved. Most tests first call signInOnceAndSignOut,
 * which leaves only the saved credentials of account 8 and makes later API calls fail until a test
 * scripts a new answer.
 */
#include "core/services/current_session_service.h"
#include "features/auth/data/repositories/offline_auth_repository_impl.h"
#include "features/auth/domain/failures/auth_failures.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/auth/domain/usecases/logout_usecase.h"
#include "features/auth/domain/usecases/offline_login_usecase.h"
#include "features/auth/domain/usecases/reauthenticate_usecase.h"
#include "features/auth/domain/usecases/restore_session_usecase.h"

#include "app_logger_capture.h"
#include "fake_auth_rig.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// A successful login answer for student account 8; the token can be varied so a re-authentication
// can be shown to replace the earlier one.
Json studentAnswer(const std::string& token = "tok-s") {
    Json answer = Json::parse("{\"user\": {\"id\": 8, \"name\": \"Sam\", \"username\": \"sam\", "
                              "\"email\": \"sam@x.io\", \"type\": \"student\"}}");
    answer["token"] = token;
    return answer;
}
} // namespace

// Offline sign-in, re-authentication and sign-out through the use cases, over the real
// repositories with the server and the stores faked.
class TestOfflineAuthRepository : public QObject, protected FakeAuthRig {
    Q_OBJECT

    std::shared_ptr<OfflineAuthRepositoryImpl> m_offline;

    // Signs Sam in online once (not remembered), then signs out so that only the saved
    // credentials remain.
    void signInOnceAndSignOut() {
        m_api->answerWith(studentAnswer());
        LoginUseCase login(m_repository);
        // The last argument false signs in without remembering, so no session is persisted; the
        // sign-in still saves offline credentials.
        QVERIFY(runTask(login.call(UserRole::student, "Sam", "pw-sam", false)).isSuccess());
        // Sign-out removes the account but leaves the saved credentials, which every offline test
        // here relies on.
        runTask(m_repository->logout());
        QVERIFY(!m_local->account().has_value());
        // From here the server counts as unreachable until a test scripts a new answer.
        m_api->failWith(Failure(QString(), FailureKind::network));
    }

private Q_SLOTS:
    void init() {
        setUpAuthRig();
        m_offline =
            std::make_shared<OfflineAuthRepositoryImpl>(m_credentials, m_local, m_repository);
    }

    // Identifiers are trimmed and compared without case, the password exactly; the last two rows
    // show the password is checked before the role, since a wrong password with the other role
    // gives unauthorized, not a mismatch.
    void offlineSignIn_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("outcome"); // ok | unavailable | unauthorized | mismatch
        const int student = static_cast<int>(UserRole::student);
        const int teacher = static_cast<int>(UserRole::teacher);
        QTest::newRow("identifier used") << "sam"
                                         << "pw-sam" << student << "ok";
        QTest::newRow("email in capitals") << "  SAM@X.IO "
                                           << "pw-sam" << student << "ok";
        QTest::newRow("unknown account") << "kim"
                                         << "pw-sam" << student << "unavailable";
        QTest::newRow("one character off") << "sam"
                                           << "pw-sAm" << student << "unauthorized";
        QTest::newRow("longer password") << "sam"
                                         << "pw-sam " << student << "unauthorized";
        QTest::newRow("other role") << "sam"
                                    << "pw-sam" << teacher << "mismatch";
        QTest::newRow("other role, wrong password") << "sam"
                                                    << "x" << teacher << "unauthorized";
    }
    void offlineSignIn() {
        QFETCH(QString, identifier);
        QFETCH(QString, password);
        QFETCH(int, role);
        QFETCH(QString, outcome);
        signInOnceAndSignOut();
        OfflineLoginUseCase offlineLogin(m_offline);
        // Confirms a saved entry exists, so any failure below comes from the sign-in itself.
        QVERIFY(runTask(offlineLogin.hasSavedCredentials()));

        const auto result =
            runTask(offlineLogin.call(static_cast<UserRole>(role), identifier, password));
        if (outcome == QLatin1String("ok")) {
            QVERIFY(result.isSuccess());
            QCOMPARE(result.data().id, QStringLiteral("8"));
            // A successful offline sign-in sets an offline user rather than a session, marks the
            // account for re-authentication and writes nothing to the local store.
            QVERIFY(!m_local->hasSession());
            QCOMPARE(m_local->offlineUser()->id, QStringLiteral("8"));
            QVERIFY(m_offline->needsReauthentication());
            QVERIFY(m_localStore->values.isEmpty());
            return;
        }
        QVERIFY(result.isFailure());
        QVERIFY(!m_local->account().has_value());
        if (outcome == QLatin1String("unavailable")) {
            QVERIFY(result.failureAs<OfflineCredentialsUnavailableFailure>() != nullptr);
            // An unknown identifier is reported as offline sign-in being unavailable, with the
            // network kind, not as a wrong password.
            QCOMPARE(result.failure().kind(), FailureKind::network);
        } else if (outcome == QLatin1String("unauthorized")) {
            QCOMPARE(result.failure().kind(), FailureKind::unauthorized);
            QCOMPARE(result.failure().message(), QString());
        } else {
            const auto* mismatch = result.failureAs<AuthRoleMismatchFailure>();
            QVERIFY(mismatch != nullptr);
            // The mismatch names the role saved for the account, here student.
            QCOMPARE(mismatch->actualRole(), UserRole::student);
        }
    }

    // Validity counts from the first online sign-in: an offline sign-in two months later works but
    // does not restart the count, so a month after that the entry has expired and is no longer
    // reported as saved.
    void offlineSignInDoesNotExtendValidity() {
        signInOnceAndSignOut();
        m_clock.now = m_clock.now.addMonths(2);
        QVERIFY(runTask(m_offline->loginOffline(UserRole::student, "sam", "pw-sam")).isSuccess());
        m_clock.now = m_clock.now.addMonths(1);
        const auto later = runTask(m_offline->loginOffline(UserRole::student, "sam", "pw-sam"));
        QVERIFY(later.failureAs<OfflineCredentialsUnavailableFailure>() != nullptr);
        QVERIFY(!runTask(m_offline->hasSavedCredentials()));
    }

    void reauthenticationSucceeds() {
        signInOnceAndSignOut();
        // Kept to show below that re-authentication leaves the first sign-in time, and so the
        // expiry, unchanged.
        const QDateTime first = runTask(m_credentials->findByUserId("8"))->firstSignedInAt;
        QVERIFY(runTask(m_offline->loginOffline(UserRole::student, "sam", "pw-sam")).isSuccess());

        m_clock.now = m_clock.now.addDays(3);
        m_api->answerWith(studentAnswer("tok-new"));
        ReauthenticateUseCase reauthenticate(m_offline);
        QVERIFY(reauthenticate.isNeeded());
        const auto result = runTask(reauthenticate.call());
        QVERIFY(result.isSuccess());
        // Signed in again with the e-mail and the saved password, not remembered.
        const Json& body = *m_api->requests.last().body;
        // The whole body is compared, so no other field may be sent; the e-mail is used although
        // the offline sign-in was typed with the user name.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(
                     "{\"login\":\"sam@x.io\",\"password\":\"pw-sam\",\"type\":\"student\"}"));
        QCOMPARE(m_local->token(), std::optional<QString>("tok-new"));
        QVERIFY(!m_local->isPersisted());
        QVERIFY(!reauthenticate.isNeeded());
        QVERIFY(m_localStore->values.isEmpty());
        QCOMPARE(runTask(m_credentials->findByUserId("8"))->firstSignedInAt, first);
    }

    // Only a refusal of the credentials themselves forgets them.
    void reauthenticationFailures_data() {
        // The two 403 rows differ only in their message and only "Account inactive" forgets the
        // credentials, so the decision reads the message as well as the status; network, server
        // and unknown failures keep them.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status"); // 0: none
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("credentialsKept");
        const int unauthorized = static_cast<int>(FailureKind::unauthorized);
        const int badRequest = static_cast<int>(FailureKind::badRequest);
        QTest::newRow("password changed (401)") << unauthorized << 401 << "" << false;
        QTest::newRow("refused (400)") << badRequest << 400 << "" << false;
        QTest::newRow("validation (422)") << badRequest << 422 << "" << false;
        QTest::newRow("\"status\": false") << badRequest << 0 << "No." << false;
        QTest::newRow("inactive (403)") << badRequest << 403 << "Account inactive" << false;
        QTest::newRow("forbidden (403)") << badRequest << 403 << "Forbidden" << true;
        QTest::newRow("not found (404)") << badRequest << 404 << "" << true;
        QTest::newRow("request time-out (408)") << badRequest << 408 << "" << true;
        QTest::newRow("throttled (429)") << badRequest << 429 << "" << true;
        QTest::newRow("time-out") << static_cast<int>(FailureKind::network) << 0 << "" << true;
        QTest::newRow("server error") << static_cast<int>(FailureKind::server) << 503 << "" << true;
        QTest::newRow("unknown") << static_cast<int>(FailureKind::unknown) << 0 << "" << true;
    }
    void reauthenticationFailures() {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, credentialsKept);
        signInOnceAndSignOut();
        QVERIFY(runTask(m_offline->loginOffline(UserRole::student, "sam", "pw-sam")).isSuccess());
        // A status of 0 becomes nullopt, so those failures carry no HTTP status at all.
        m_api->failWith(Failure(message, static_cast<FailureKind>(kind),
                                status ? std::optional<int>(status) : std::nullopt));
        const auto result = runTask(m_offline->reauthenticate());
        QVERIFY(result.isFailure());
        QCOMPARE(static_cast<int>(result.failure().kind()), kind);
        QCOMPARE(runTask(m_credentials->hasAny()), credentialsKept);
        // rejectsCredentials must agree with the repository: true exactly when the saved
        // credentials were dropped.
        QCOMPARE(rejectsCredentials(result.failure()), !credentialsKept);
    }

    // The server now reports the account as a teacher; re-authentication fails with a role
    // mismatch, forgets the credentials and stops asking for re-authentication.
    void reauthenticationWithRoleChangedOnServer() {
        signInOnceAndSignOut();
        QVERIFY(runTask(m_offline->loginOffline(UserRole::student, "sam", "pw-sam")).isSuccess());
        Json answer = studentAnswer();
        answer["user"]["type"] = "teacher";
        m_api->answerWith(answer);
        const auto result = runTask(m_offline->reauthenticate());
        QVERIFY(result.failureAs<AuthRoleMismatchFailure>() != nullptr);
        QVERIFY(!runTask(m_credentials->hasAny()));
        QVERIFY(!m_offline->needsReauthentication());
    }

    void reauthenticationWithoutOfflineSession() {
        // With no offline session there is nothing to re-authenticate.
        const auto none = runTask(m_offline->reauthenticate());
        QVERIFY(none.failureAs<OfflineCredentialsUnavailableFailure>() != nullptr);

        // An offline account whose credentials are gone.
        UserAccountModel stranger;
        stranger.id = QStringLiteral("99");
        // An offline session for id 99, for which no credentials were ever saved; it also fails,
        // and neither case sends a request.
        m_local->startOfflineSession(stranger);
        const auto missing = runTask(m_offline->reauthenticate());
        QVERIFY(missing.failureAs<OfflineCredentialsUnavailableFailure>() != nullptr);
        QVERIFY(m_api->requests.isEmpty());
    }

    // A remembered sign-in is found again by the restore use case over reopenedRepository(), as
    // account 8 and not marked expired.
    void restoreUseCaseForwards() {
        m_api->answerWith(studentAnswer());
        QVERIFY(runTask(m_repository->login(UserRole::student, "sam", "pw-sam", true)).isSuccess());
        RestoreSessionUseCase restore(reopenedRepository());
        QCOMPARE(runTask(restore.call())->id, QStringLiteral("8"));
        QVERIFY(!restore.lastRestoreWasExpired());
    }

    void logoutClearsSessionStateButKeepsUserData() {
        m_api->answerWith(studentAnswer());
        QVERIFY(runTask(m_repository->login(UserRole::student, "sam", "pw-sam", true)).isSuccess());
        auto session = std::make_shared<CurrentSessionService>();
        session->setCurrentAccount(*m_local->account());
        m_localStore->values.insert("reader_progress_12", "{\"page\":3}");
        m_localStore->values.insert("reader_progress_40", "{\"page\":1}");
        m_localStore->values.insert("library_cache_8", "[]");
        m_localStore->values.insert("tallowmere.settings.theme", "dark");

        QStringList steps;
        // Both callbacks append to steps, so the test sees their order and whether the pause ran
        // while the session still held an account.
        LogoutUseCase logout(
            m_repository, session, m_localStore,
            [&steps, session]() -> QCoro::Task<> {
                steps << (session->hasAccount() ? "paused while signed in" : "paused");
                co_return;
            },
            [&steps] { steps << "library emptied"; });
        QSignalSpy changed(session.get(), &CurrentSessionService::changed);
        // The server's logout request fails; sign-out still completes locally.
        m_api->failWith(Failure(QString(), FailureKind::network));
        runTask(logout.call());

        QCOMPARE(m_api->requests.last().path, QStringLiteral("/api/auth/logout"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!session->hasAccount());
        // A sign-out the user chose is not reported as an expired session, and changed fired only
        // once.
        QVERIFY(!session->sessionExpired());
        // "paused" without "while signed in" shows the session was cleared before the pause
        // callback ran, and the library was emptied after it.
        QCOMPARE(steps, QStringList({"paused", "library emptied"}));
        // Reading positions stay for the next sign-in.
        QStringList kept = m_localStore->values.keys();
        kept.sort();
        QCOMPARE(kept, QStringList({"library_cache_8", "reader_progress_12", "reader_progress_40",
                                    "tallowmere.settings.theme"}));
        QVERIFY(!m_secretStore->values.contains(SecureTokenStorage::tokenKey));
        QVERIFY(runTask(m_credentials->hasAny())); // offline sign-in still possible
    }
};

QTEST_GUILESS_MAIN(TestOfflineAuthRepository)
#include "tst_offline_auth_repository.moc"
