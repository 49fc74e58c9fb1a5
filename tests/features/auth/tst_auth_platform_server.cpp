/*
 * Exercises online sign-in, sign-out and offline sign-in through PlatformAuthRig against a local
 * platform server. Before each test the server is reset, fresh fake stores are made, and a
 * ManualClock set to the current time is handed both to the local datasource and to setUpAccounts.
 * Tests change the server's login reply with setFault to try other answer layouts, refusals, HTML,
 * error statuses and closed connections. tokenWorks checks whether the token now in memory is
 * accepted by the server. Offline sign-in reads the credentials saved by an earlier online
 * sign-in, and reauthenticate later repeats that sign-in online.
 */
#include "features/auth/domain/failures/auth_failures.h"

#include "fake_stores.h"
#include "support/platform_auth_rig.h"
#include "support/test_support.h"

#include <QTest>

// Sign-in against the local platform server, end to end through the real API client.
class TestAuthPlatformServer : public QObject, protected PlatformAuthRig {
    Q_OBJECT

    std::shared_ptr<FakeLocalStorage> m_localStore;
    std::shared_ptr<FakeSecretStore> m_secretStore;
    ManualClock m_clock;
    std::shared_ptr<AuthLocalDatasource> m_local;

    // Defaults to remember-me, so sessions are written to the stores unless a test passes false.
    ApiResult<UserAccountEntity> login(UserRole role, const QString& identifier,
                                       const QString& password, bool rememberMe = true) {
        return runTask(m_repository->login(role, identifier, password, rememberMe));
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<PlatformServerFixture>();
        QVERIFY(m_server->isRunning());
    }

    void init() {
        QVERIFY(m_server->reset());
        m_localStore = std::make_shared<FakeLocalStorage>();
        m_secretStore = std::make_shared<FakeSecretStore>();
        // Starts from the real current time rather than a fixed date.
        m_clock.now = QDateTime::currentDateTime();
        m_local =
            std::make_shared<AuthLocalDatasource>(m_localStore, m_secretStore, m_clock.function());
        setUpAccounts(m_local, m_secretStore, m_clock.function());
    }

    void signInByEmailOrUserNameInAnyCase_data() {
        QTest::addColumn<QString>("identifier");
        // Each row gives the same account's e-mail or user name in a different case; all must sign
        // in as the same user.
        QTest::newRow("e-mail") << monaEmail;
        QTest::newRow("e-mail in capitals") << "MONA@Tallowmere.Test";
        QTest::newRow("user name") << "mona.adel";
        QTest::newRow("user name in capitals") << "Mona.ADEL";
    }
    void signInByEmailOrUserNameInAnyCase() {
        QFETCH(QString, identifier);
        // No token is held before the first sign-in of the test.
        QVERIFY(!tokenWorks());
        const auto result = login(UserRole::student, identifier, monaPassword);
        QVERIFY2(result.isSuccess(),
                 qPrintable(result.isFailure() ? result.failure().message() : QString()));
        QCOMPARE(result.data().id, QStringLiteral("1"));
        QCOMPARE(result.data().email, monaEmail);
        QCOMPARE(result.data().username, QStringLiteral("mona.adel"));
        QCOMPARE(result.data().fullName, QStringLiteral("Mona Adel"));
        QCOMPARE(result.data().role, UserRole::student);
        QCOMPARE(result.data().countryId, std::optional<qint64>(1));
        QCOMPARE(result.data().schoolId, std::optional<qint64>(1));
        QCOMPARE(result.data().school, QStringLiteral("Nile Valley School"));
        QCOMPARE(result.data().city, std::optional<QString>("Cairo"));
        QCOMPARE(result.data().region, std::optional<QString>("Nasr City"));
        QCOMPARE(result.data().country, std::optional<QString>("Egypt"));
        QVERIFY(tokenWorks());

        // The token lives in the secret store only; the password nowhere but the offline entry.
        const QString token = m_local->token().value_or(QString());
        QVERIFY(!token.isEmpty());
        QCOMPARE(m_secretStore->values.value(SecureTokenStorage::tokenKey), token);
        QVERIFY(m_localStore->values.contains(AuthLocalDatasource::accountKey));
        for (const QString& value : std::as_const(m_localStore->values)) {
            QVERIFY(!value.contains(token));
            QVERIFY(!value.contains(monaPassword));
        }
        // A successful online sign-in also saves an offline credential entry, found here by
        // e-mail.
        QVERIFY(runTask(m_credentials->findByIdentifier(monaEmail)).has_value());

        runTask(m_repository->logout());
        QVERIFY(!m_local->hasSession());
        // Logout removes the token but keeps the offline credentials in the secret store.
        QVERIFY(m_secretStore->values.keys() == QStringList({OfflineCredentialStore::storageKey}));
    }

    // The server may lay the same sign-in answer out in several ways.
    void everyAnswerLayoutSignsIn_data() {
        QTest::addColumn<QString>("variant");
        QTest::newRow("without envelope") << "bare";
        QTest::newRow("access_token and account") << "access_token";
        QTest::newRow("user record as data") << "flat_data";
        QTest::newRow("type under role") << "role_key";
        QTest::newRow("ids as text") << "text_ids";
    }
    void everyAnswerLayoutSignsIn() {
        QFETCH(QString, variant);
        // The shape fault makes the server lay out its login answer as the row's variant; every
        // layout must yield the same teacher record.
        QVERIFY(m_server->setFault("POST", "/api/auth/login",
                                   QJsonObject{{"type", "shape"}, {"variant", variant}}));
        const auto result = login(UserRole::teacher, QStringLiteral("sara.teacher"), "Sara@12345");
        QVERIFY2(result.isSuccess(),
                 qPrintable(result.isFailure() ? result.failure().message() : QString()));
        QCOMPARE(result.data().id, QStringLiteral("3"));
        QCOMPARE(result.data().role, UserRole::teacher);
        QCOMPARE(result.data().fullName, QStringLiteral("Sara Mahmoud"));
        QCOMPARE(result.data().zoneId, std::optional<qint64>(2));
        QVERIFY(tokenWorks());
    }

    void refusedAnswersKeepTheEarlierSession() {
        QVERIFY(login(UserRole::student, monaEmail, monaPassword).isSuccess());
        // A refusal carried in the answer body becomes a bad request holding the server's message.
        QVERIFY(m_server->setFault(
            "POST", "/api/auth/login",
            QJsonObject{{"type", "status_false"}, {"message", "Sign-in is paused"}}));
        const auto refused = login(UserRole::student, monaEmail, monaPassword);
        QVERIFY(refused.isFailure());
        QCOMPARE(refused.failure().kind(), FailureKind::badRequest);
        QCOMPARE(refused.failure().message(), QStringLiteral("Sign-in is paused"));

        // An HTML answer also fails, and neither refusal disturbs the session from the first
        // sign-in.
        QVERIFY(m_server->setFault("POST", "/api/auth/login", QJsonObject{{"type", "html"}}));
        QVERIFY(login(UserRole::student, monaEmail, monaPassword).isFailure());
        QVERIFY(m_local->hasSession());
        QVERIFY(tokenWorks());
    }

    void signOutEndsTheTokenOnTheServer() {
        QVERIFY(login(UserRole::student, monaEmail, monaPassword).isSuccess());
        // The token is copied before logout clears it.
        const QString token = *m_local->token();
        runTask(m_repository->logout());
        QVERIFY(!m_local->hasSession()); // gone here before the server hears of it
        // Put the old token back in memory: the server soon no longer accepts it.
        runTask(m_local->saveSession(false, token, UserAccountModel()));
        // QTRY_VERIFY retries for a while, because the server may stop accepting the token a
        // little after logout.
        QTRY_VERIFY(!tokenWorks());
    }

    void wrongPassword() {
        // The password differs only in its last digit; the refusal leaves neither a session nor a
        // saved offline entry.
        const auto result = login(UserRole::student, monaEmail, QStringLiteral("Mona@12346"));
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kind(), FailureKind::unauthorized);
        QVERIFY(!m_local->hasSession());
        QVERIFY(!runTask(m_credentials->hasAny()));
    }

    void wrongRoleLeavesNoSession() {
        // A role mismatch removes the earlier omar.hassan session as well: no session, no stored
        // token and an empty key-value store.
        QVERIFY(login(UserRole::student, QStringLiteral("omar.hassan"), "Omar@12345").isSuccess());
        const auto result = login(UserRole::teacher, monaEmail, monaPassword);
        const auto* mismatch = result.failureAs<AuthRoleMismatchFailure>();
        QVERIFY(mismatch != nullptr);
        QCOMPARE(mismatch->actualRole(), UserRole::student);
        QVERIFY(!m_local->hasSession());
        QVERIFY(!m_secretStore->values.contains(SecureTokenStorage::tokenKey));
        QVERIFY(m_localStore->values.isEmpty());
    }

    void unverifiedAccountNeedsItsCode() {
        const QString email = QStringLiteral("karim@tallowmere.test");
        const QString password = QStringLiteral("Karim@12345");
        // karim.new is an account not yet verified; the server answers 403 and the repository
        // turns that into AccountNeedsVerificationFailure.
        const auto result = login(UserRole::student, QStringLiteral("karim.new"), password);
        QVERIFY(result.failureAs<AccountNeedsVerificationFailure>() != nullptr);
        QCOMPARE(result.failure().message(), QStringLiteral("Account is currently inactive."));
        QCOMPARE(result.failure().statusCode(), std::optional<int>(403));
        QVERIFY(!m_local->hasSession());

        (void)runTask(m_remote->resendSignupOtp(email));
        const QString code = m_server->lastMailCode(email);
        QCOMPARE(code.size(), 6);
        // The remote datasource throws Failure on a wrong code, so reaching QFAIL means the code
        // was accepted.
        try {
            (void)runTask(m_remote->verifySignupOtp(email, QStringLiteral("000000") == code
                                                               ? QStringLiteral("111111")
                                                               : QStringLiteral("000000")));
            QFAIL("a wrong code was accepted");
        } catch (const Failure& failure) {
            QCOMPARE(failure.kind(), FailureKind::badRequest);
        }
        (void)runTask(m_remote->verifySignupOtp(email, code));
        QVERIFY(login(UserRole::student, email, password).isSuccess());
    }

    void offlineSignInAfterAnOnlineOne() {
        // Signs in by user name in mixed case without remember-me; offline credentials are saved
        // anyway.
        QVERIFY(
            login(UserRole::student, QStringLiteral("Mona.Adel"), monaPassword, false).isSuccess());
        runTask(m_repository->logout());

        // The e-mail is padded and upper-cased, yet offline sign-in finds the entry.
        const auto offline = runTask(m_offline->loginOffline(
            UserRole::student, QStringLiteral(" MONA@TALLOWMERE.TEST "), monaPassword));
        QVERIFY(offline.isSuccess());
        QCOMPARE(offline.data().id, QStringLiteral("1"));
        // An offline session still needs an online sign-in and holds no working token until then.
        QVERIFY(m_offline->needsReauthentication());
        QVERIFY(!tokenWorks());

        const auto online = runTask(m_offline->reauthenticate());
        QVERIFY(online.isSuccess());
        QVERIFY(!m_offline->needsReauthentication());
        QVERIFY(tokenWorks());
        // Afterwards the token works, but the secret store holds no token key.
        QVERIFY(!m_secretStore->values.contains(SecureTokenStorage::tokenKey));
    }

    void neverSignedInOnThisDevice() {
        QVERIFY(login(UserRole::student, monaEmail, monaPassword).isSuccess());
        // Only mona's credentials were saved, so offline sign-in for another account fails.
        const auto result = runTask(m_offline->loginOffline(
            UserRole::student, QStringLiteral("omar.hassan"), "Omar@12345"));
        // The failure the sign-in screen words as "not signed in on this device yet".
        QVERIFY(result.failureAs<OfflineCredentialsUnavailableFailure>() != nullptr);
        // This failure is of the network kind.
        QCOMPARE(result.failure().kind(), FailureKind::network);
    }

    void passwordChangedOnTheServerForgetsTheSavedOne() {
        QVERIFY(login(UserRole::student, monaEmail, monaPassword, false).isSuccess());
        runTask(m_repository->logout());
        QVERIFY(runTask(m_offline->loginOffline(UserRole::student, monaEmail, monaPassword))
                    .isSuccess());
        // Simulates a password changed elsewhere: the server refuses the saved one.
        QVERIFY(m_server->setFault("POST", "/api/auth/login",
                                   QJsonObject{{"type", "respond"},
                                               {"status", 401},
                                               {"body", "{\"status\":false,\"message\":\"Invalid "
                                                        "credentials\"}"},
                                               {"content_type", "application/json"}}));
        const auto result = runTask(m_offline->reauthenticate());
        // A success is mapped to unknown so the comparison fails without calling failure() on a
        // successful result.
        QCOMPARE(result.isFailure() ? result.failure().kind() : FailureKind::unknown,
                 FailureKind::unauthorized);
        // An unauthorized answer deletes the saved credentials, so the next offline sign-in
        // reports them unavailable.
        QVERIFY(!runTask(m_credentials->hasAny()));
        const auto again =
            runTask(m_offline->loginOffline(UserRole::student, monaEmail, monaPassword));
        QVERIFY(again.failureAs<OfflineCredentialsUnavailableFailure>() != nullptr);
    }

    void serverUnreachableKeepsTheSavedCredentials() {
        QVERIFY(login(UserRole::student, monaEmail, monaPassword, false).isSuccess());
        runTask(m_repository->logout());
        QVERIFY(runTask(m_offline->loginOffline(UserRole::student, monaEmail, monaPassword))
                    .isSuccess());
        // The close fault leaves the login request without an answer.
        QVERIFY(m_server->setFault("POST", "/api/auth/login", QJsonObject{{"type", "close"}}));
        const auto result = runTask(m_offline->reauthenticate());
        QVERIFY(result.isFailure());
        // Such a failure is neither a refusal nor unauthorized, so the saved credentials stay and
        // reauthentication is still needed.
        QVERIFY(result.failure().kind() != FailureKind::badRequest &&
                result.failure().kind() != FailureKind::unauthorized);
        QVERIFY(runTask(m_credentials->hasAny()));
        QVERIFY(m_offline->needsReauthentication());
    }
};

// Runs this class with a non-GUI application object.
QTEST_GUILESS_MAIN(TestAuthPlatformServer)
#include "tst_auth_platform_server.moc"
