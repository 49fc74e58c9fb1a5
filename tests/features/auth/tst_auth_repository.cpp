/*
 * Signs in and out through the auth repository while FakeAuthRig supplies a scripted server, a
 * secret store, a key-value store, saved offline credentials and a clock, then checks what each of
 * these holds afterwards. Every repository call is a task driven to completion by runTask, so each
 * test reads as straight-line code. Many failure tests first call signInRemembered so they can
 * show whether a failure keeps or wipes an earlier session. reopenedRepository stands for the next
 * app start, reading back only what the stores kept, and restoreSession on it is how persistence
 * and expiry are checked.
 */
#include "features/auth/domain/failures/auth_failures.h"

#include "app_logger_capture.h"
#include "fake_auth_rig.h"
#include "support/test_support.h"

#include <QTest>

namespace {
// A successful teacher answer with token tok-9 and a numeric user id 5, which the tests expect to
// come back as the text "5".
Json teacherAnswer() {
    return Json::parse("{\"token\": \"tok-9\", \"user\": {\"id\": 5, \"name\": \"Ada\", "
                       "\"username\": \"ada\", \"email\": \"ada@x.io\", \"type\": \"teacher\"}}");
}
} // namespace

// Online sign-in with the server faked: what becomes of the session and the saved credentials.
class TestAuthRepository : public QObject, protected FakeAuthRig {
    Q_OBJECT

    ApiResult<UserAccountEntity> login(UserRole role, bool rememberMe = true,
                                       const QString& identifier = QStringLiteral("ada")) {
        // The password is always pw-1 and the identifier defaults to "ada", so tests vary only the
        // role, the remember flag and, where it matters, the identifier.
        return runTask(m_repository->login(role, identifier, QStringLiteral("pw-1"), rememberMe));
    }
    // A remembered teacher session, as if signed in earlier.
    void signInRemembered() {
        // A failed check in this helper marks the test failed but returns only from the helper, so
        // callers rely on the test being reported rather than stopping.
        m_api->answerWith(teacherAnswer());
        QVERIFY(login(UserRole::teacher).isSuccess());
        // The token in the secret store is what later tests check survives a harmless failure or
        // disappears on sign-out.
        QVERIFY(m_secretStore->values.contains(SecureTokenStorage::tokenKey));
    }
    // Signed out means all four places are empty: the in-memory session, the in-memory account,
    // the token in the secret store and the account record in the key-value store.
    void verifySignedOut() {
        QVERIFY(!m_local->hasSession());
        QVERIFY(!m_local->account().has_value());
        QVERIFY(!m_secretStore->values.contains(SecureTokenStorage::tokenKey));
        QVERIFY(!m_localStore->values.contains(AuthLocalDatasource::accountKey));
    }

private Q_SLOTS:
    // QtTest calls init before every test function and every data row, so no test sees another's
    // requests, stored values or clock.
    void init() { setUpAuthRig(); }

    void teacherSignsIn() {
        m_api->answerWith(teacherAnswer());
        // The identifier " Ada " has spaces and a capital, and the request body still carries it
        // unchanged.
        const auto result = login(UserRole::teacher, true, QStringLiteral(" Ada "));
        QVERIFY(result.isSuccess());
        QCOMPARE(result.data().id, QStringLiteral("5"));
        QCOMPARE(result.data().fullName, QStringLiteral("Ada"));
        QCOMPARE(result.data().role, UserRole::teacher);

        QCOMPARE(m_api->requests.size(), 1);
        const auto& request = m_api->requests.first();
        QCOMPARE(request.path, QStringLiteral("/api/auth/login"));
        QVERIFY(request.body.has_value());
        QCOMPARE(
            QString::fromStdString(request.body->dump()),
            QStringLiteral("{\"login\":\" Ada \",\"password\":\"pw-1\",\"type\":\"teacher\"}"));

        QCOMPARE(m_local->token(), std::optional<QString>("tok-9"));
        QVERIFY(m_local->isPersisted());
        QCOMPARE(m_secretStore->values.value(SecureTokenStorage::tokenKey),
                 QStringLiteral("tok-9"));
        const auto saved = runTask(m_credentials->findByIdentifier(QStringLiteral("ADA@x.io")));
        QVERIFY(saved.has_value());
        QCOMPARE(saved->password, QStringLiteral("pw-1"));
        QCOMPARE(saved->identifiers, QStringList({"ada", "ada@x.io"}));
        // Neither the token nor the password ever reaches the key-value store.
        for (const QString& value : std::as_const(m_localStore->values)) {
            QVERIFY(!value.contains(QStringLiteral("tok-9")));
            QVERIFY(!value.contains(QStringLiteral("pw-1")));
        }
    }

    // With rememberMe off, the session lives only in memory and neither store is written, yet the
    // credentials for offline sign-in are still kept.
    void signInWithoutRememberMeStillSavesOfflineCredentials() {
        m_api->answerWith(teacherAnswer());
        QVERIFY(login(UserRole::teacher, false).isSuccess());
        QVERIFY(m_local->hasSession());
        QVERIFY(!m_local->isPersisted());
        QVERIFY(m_localStore->values.isEmpty());
        QVERIFY(!m_secretStore->values.contains(SecureTokenStorage::tokenKey));
        QVERIFY(runTask(m_credentials->hasAny()));
    }

    // The HTTP call succeeds, but a body with status false is turned into a badRequest failure
    // carrying the body's message.
    void envelopeWithStatusFalse() {
        signInRemembered();
        m_api->answerWith(Json::parse("{\"status\": false, \"message\": \"Wrong password\"}"));
        const auto result = login(UserRole::teacher);
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kind(), FailureKind::badRequest);
        QCOMPARE(result.failure().message(), QStringLiteral("Wrong password"));
        QVERIFY(m_local->hasSession()); // an earlier session is not touched
    }

    // Only a recognised other role gives AuthRoleMismatchFailure; "Teacher" is not read as teacher
    // and, like a missing key, gives AuthMissingTypeFailure, so the comparison is case-sensitive.
    void rejectedTypesLeaveNoSession_data() {
        QTest::addColumn<QString>("type"); // "<none>" leaves the key out
        QTest::addColumn<bool>("mismatch");
        QTest::newRow("student account") << "student" << true;
        QTest::newRow("capital Teacher") << "Teacher" << false;
        QTest::newRow("no type") << "<none>" << false;
    }
    void rejectedTypesLeaveNoSession() {
        QFETCH(QString, type);
        QFETCH(bool, mismatch);
        signInRemembered();
        Json answer = teacherAnswer();
        // The user's own type is removed first, so each row controls it alone while a teacher type
        // sits at the top level.
        answer["user"].erase("type");
        answer["type"] = "teacher"; // beside the record: not looked at
        if (type != QLatin1String("<none>")) {
            answer["user"]["type"] = type.toStdString();
        }
        m_api->answerWith(answer);
        const auto result = login(UserRole::teacher);
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kind(), FailureKind::badRequest);
        if (mismatch) {
            const auto* failure = result.failureAs<AuthRoleMismatchFailure>();
            QVERIFY(failure != nullptr);
            QCOMPARE(failure->actualRole(), UserRole::student);
        } else {
            QVERIFY(result.failureAs<AuthMissingTypeFailure>() != nullptr);
        }
        // Unlike the status-false envelope, a role failure wipes the earlier remembered session
        // completely.
        verifySignedOut();
    }

    // Kinds are stored as int because the enum is not registered as a test column type.
    void serverFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("needsVerification");
        const int badRequest = static_cast<int>(FailureKind::badRequest);
        const int unauthorized = static_cast<int>(FailureKind::unauthorized);
        // Only a 403 whose message contains "inactive" in any case becomes
        // AccountNeedsVerificationFailure; a 401 with the same word and a 403 with other text pass
        // through unchanged.
        QTest::newRow("403 inactive in capitals")
            << 403 << "Account is INACTIVE, check your mail" << badRequest << true;
        QTest::newRow("403 other") << 403 << "Forbidden" << badRequest << false;
        QTest::newRow("401 inactive") << 401 << "inactive" << unauthorized << false;
        QTest::newRow("timeout") << 0 << "" << static_cast<int>(FailureKind::network) << false;
        QTest::newRow("500") << 500 << "Server error" << static_cast<int>(FailureKind::server)
                             << false;
    }
    void serverFailures() {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, kind);
        QFETCH(bool, needsVerification);
        signInRemembered();
        m_api->failWith(Failure(message, static_cast<FailureKind>(kind),
                                status == 0 ? std::nullopt : std::optional<int>(status)));
        const auto result = login(UserRole::teacher);
        QVERIFY(result.isFailure());
        QCOMPARE(static_cast<int>(result.failure().kind()), kind);
        if (needsVerification) {
            QVERIFY(result.failureAs<AccountNeedsVerificationFailure>() != nullptr);
            // The server's text is replaced by a fixed message, the 403 is kept and the earlier
            // session is wiped; every other failure keeps its message and leaves the session and
            // token in place.
            QCOMPARE(result.failure().message(), QStringLiteral("Account is currently inactive."));
            QCOMPARE(result.failure().statusCode(), std::optional<int>(403));
            verifySignedOut();
        } else {
            QVERIFY(result.failureAs<AccountNeedsVerificationFailure>() == nullptr);
            QCOMPARE(result.failure().message(), message);
            QVERIFY(m_local->hasSession());
            QVERIFY(m_secretStore->values.contains(SecureTokenStorage::tokenKey));
        }
    }

    // An answer with a user but no token fails as unknown with an empty message, and no
    // credentials are saved.
    void answerWithoutTokenIsUnknown() {
        m_api->answerWith(Json::parse("{\"user\": {\"email\": \"e\", \"type\": \"teacher\"}}"));
        const auto result = login(UserRole::teacher);
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kind(), FailureKind::unknown);
        QCOMPARE(result.failure().message(), QString());
        QVERIFY(!runTask(m_credentials->hasAny()));
    }

    // The server accepted the sign-in but the secret store refuses to keep it (a keyring
    // prompt cancelled): signed in for this run, nothing half-stored, and the caller is told.
    void refusedStoreKeepsTheSignInForThisRun() {
        m_api->answerWith(teacherAnswer());
        // From here every secret-store write fails, so the token cannot be kept.
        m_secretStore->failWrites = true;
        LogCapture log;
        const auto result = login(UserRole::teacher, true);
        QVERIFY(result.isSuccess());
        QVERIFY(m_local->hasSession());
        QVERIFY(!m_local->isPersisted());
        // The key-value store stays empty too, so the account record is not written without its
        // token.
        QVERIFY(m_localStore->values.isEmpty());
        QVERIFY(m_secretStore->values.isEmpty());
        // Both storage flags are false, which lets the caller report that the sign-in will not
        // survive a restart; a log line is also written.
        QCOMPARE(m_repository->lastSignInStorage(), (SignInStorageStatus{false, false}));
        QVERIFY(!log.lines.isEmpty());

        // The next start finds nothing to restore.
        m_secretStore->failWrites = false;
        // With writes working again, a fresh start still restores nothing, and a new sign-in then
        // reports both flags true.
        QVERIFY(!runTask(reopenedRepository()->restoreSession()).has_value());
        QVERIFY(login(UserRole::teacher, true).isSuccess());
        QCOMPARE(m_repository->lastSignInStorage(), (SignInStorageStatus{true, true}));
    }

    // Sign-out forgets the session here first, then tells the server with the token it had.
    void logoutClearsFirstThenTellsTheServer() {
        signInRemembered();
        const QString token = *m_local->token();
        bool clearedBeforeRequest = false;
        // The fake server records whether the session and token were already gone when the request
        // arrived, then fails with a network error that logout must absorb.
        m_api->handler = [this, &clearedBeforeRequest](const FakeApiConsumer::Request&) -> Json {
            clearedBeforeRequest = !m_local->hasSession() &&
                                   !m_secretStore->values.contains(SecureTokenStorage::tokenKey);
            throw Failure(QString(), FailureKind::network);
        };
        runTask(m_repository->logout());
        QCOMPARE(m_api->requests.last().path, QStringLiteral("/api/auth/logout"));
        // The request carries the token from before sign-out, read here before the local state is
        // cleared.
        QCOMPARE(m_api->requests.last().bearerToken, token);
        // The sign-out request is given a timeout of at most ten seconds.
        QVERIFY(m_api->timeouts.last() <= std::chrono::seconds(10));
        QVERIFY(clearedBeforeRequest);
        verifySignedOut();

        // An offline session has no token: nothing to tell the server.
        const qsizetype requests = m_api->requests.size();
        // An offline session built from the bare user record has no token, so logout sends no
        // request and the request count stays the same.
        m_local->startOfflineSession(UserAccountModel::fromJson(teacherAnswer()["user"]));
        runTask(m_repository->logout());
        QCOMPARE(m_api->requests.size(), requests);
    }

    // A token that cannot be deleted still leaves no session behind: the account record and its
    // date go at once, the token at the next start.
    void logoutWithALockedStore() {
        signInRemembered();
        // The server throws a plain std::runtime_error rather than a Failure, and logout still
        // finishes.
        m_api->handler = [](const FakeApiConsumer::Request&) -> Json {
            throw std::runtime_error("client not ready");
        };
        LogCapture log;
        m_secretStore->failWrites = true;
        runTask(m_repository->logout());
        QVERIFY(!m_local->hasSession());
        QVERIFY(m_localStore->values.isEmpty());
        QVERIFY(!log.lines.isEmpty());
        // Deleting the token failed, so it is still in the secret store, while the session and
        // account record are already gone and the problem is logged.
        QVERIFY(m_secretStore->values.contains(SecureTokenStorage::tokenKey));

        m_secretStore->failWrites = false;
        const auto next = reopenedRepository();
        // The next start restores nothing, does not count this as expiry and removes the leftover
        // token.
        QVERIFY(!runTask(next->restoreSession()).has_value());
        QVERIFY(!next->lastRestoreWasExpired());
        QVERIFY(!m_secretStore->values.contains(SecureTokenStorage::tokenKey));
        // Saved offline credentials survive sign-out.
        QVERIFY(runTask(m_credentials->hasAny()));
    }

    // The address the code goes to comes from the answer when it names one.
    void inactiveAnswerCarriesTheEmail_data() {
        QTest::addColumn<QString>("answered");
        QTest::addColumn<QString>("expected");
        // The answered address is trimmed; text without an address shape, or none at all, gives an
        // empty email.
        QTest::newRow("an address") << " ada@x.io "
                                    << "ada@x.io";
        QTest::newRow("not an address") << "ada"
                                        << "";
        QTest::newRow("none") << ""
                              << "";
    }
    void inactiveAnswerCarriesTheEmail() {
        QFETCH(QString, answered);
        QFETCH(QString, expected);
        // A 403 whose message contains "inactive" is what produces
        // AccountNeedsVerificationFailure, so each row only changes the answer texts.
        Failure inactive("Your account is inactive.", FailureKind::badRequest, 403);
        if (!answered.isEmpty()) {
            inactive.setAnswerTexts({{QStringLiteral("email"), answered}});
        }
        m_api->failWith(inactive);
        // The identifier "ada" is itself not an address, so the empty expectations show no address
        // is taken from it.
        const auto result = login(UserRole::teacher, true, "ada");
        const auto* failure = result.failureAs<AccountNeedsVerificationFailure>();
        QVERIFY(failure != nullptr);
        QCOMPARE(failure->email(), expected);
    }

    void restoreForwards() {
        signInRemembered();
        const auto again = reopenedRepository();
        // A repository opened after a remembered sign-in brings back the same account without
        // contacting the server.
        const auto restored = runTask(again->restoreSession());
        QVERIFY(restored.has_value());
        QCOMPARE(restored->id, QStringLiteral("5"));
        QVERIFY(!again->lastRestoreWasExpired());

        // Moving the fake clock three months ahead makes the stored session too old: restore
        // returns nothing and reports expiry.
        m_clock.now = m_clock.now.addMonths(3);
        const auto later = reopenedRepository();
        QVERIFY(!runTask(later->restoreSession()).has_value());
        QVERIFY(later->lastRestoreWasExpired());
    }
};

// QTEST_GUILESS_MAIN builds main around a QCoreApplication, and the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestAuthRepository)
#include "tst_auth_repository.moc"
