/*
 * Runs account registration, sign-up verification and password reset against a locally started
 * platform server, reading the mailed codes back from the server fixture with lastMailCode. Both
 * classes inherit PlatformAuthRig, whose members (m_server, m_repository, m_remote, m_credentials,
 * m_offline, m_api) are wired to a local datasource and secret store by setUpAccounts. The first
 * class starts one server per class and resets it plus fresh fake stores before each test. The
 * second class starts its own server with a fixed code inside its single test. main runs both
 * classes and combines their exit codes.
 */
#include "features/auth/data/repositories/password_reset_repository_impl.h"

#include "fake_stores.h"
#include "support/platform_auth_rig.h"
#include "support/test_support.h"

#include <QTest>

namespace {
const QString omarEmail = QStringLiteral("omar@tallowmere.test");
const QString omarPassword = QStringLiteral("Omar@12345");

// Builds a complete student registration in which only the username, e-mail and access code vary;
// the password and its confirmation are identical, and the country, city, zone and school ids are
// 1 to 4, so later checks can expect school id 4.
RegistrationDataEntity newStudent(const QString& username, const QString& email,
                                  const QString& code) {
    RegistrationDataEntity data;
    data = data.copyWith(QStringLiteral("Laila Samir"), username, email, code,
                         QStringLiteral("Laila@12345"), QStringLiteral("Laila@12345"), true);
    return data.withCountry(LocationEntity{1, QStringLiteral("Egypt"), {}})
        .withCity(LocationEntity{2, QStringLiteral("Giza"), {}})
        .withZone(LocationEntity{3, QStringLiteral("Dokki"), {}})
        .withSchool(SchoolEntity{4, QStringLiteral("Dokki Language School"), 3, {}});
}
} // namespace

// Registration and password reset against the local platform server, end to end through the
// real API client, with the e-mailed codes the server prints.
class TestAccountFlowsPlatformServer : public QObject, protected PlatformAuthRig {
    Q_OBJECT

    std::shared_ptr<FakeLocalStorage> m_localStore;
    std::shared_ptr<FakeSecretStore> m_secretStore;
    std::shared_ptr<AuthLocalDatasource> m_local;
    std::shared_ptr<PasswordResetRepositoryImpl> m_reset;

private Q_SLOTS:
    // Runs once per class; if the server did not start, QVERIFY fails here and the class's tests
    // are not run.
    void initTestCase() {
        m_server = std::make_unique<PlatformServerFixture>();
        QVERIFY(m_server->isRunning());
    }

    void init() {
        // Resetting the server first and then creating new fake stores means no account, code or
        // session from an earlier test is seen by the next one.
        QVERIFY(m_server->reset());
        m_localStore = std::make_shared<FakeLocalStorage>();
        m_secretStore = std::make_shared<FakeSecretStore>();
        m_local = std::make_shared<AuthLocalDatasource>(m_localStore, m_secretStore,
                                                        SessionLifetime::systemClock());
        // setUpAccounts receives the same secret store as the datasource, so both share one token
        // and offline-credential store.
        setUpAccounts(m_local, m_secretStore);
        // Built last, after setUpAccounts, from the rig's m_remote and m_credentials for this
        // test.
        m_reset = std::make_shared<PasswordResetRepositoryImpl>(m_remote, m_credentials);
    }

    void registeredStudentVerifiesAndIsSignedIn() {
        const RegistrationDataEntity data =
            newStudent(QStringLiteral("laila.s"), QStringLiteral("laila@tallowmere.test"),
                       QStringLiteral(" tmb-reg1-0001 "));
        const auto created = runTask(m_repository->registerAccount(data));
        QVERIFY2(created.isSuccess(),
                 qPrintable(created.isFailure() ? created.failure().message() : QString()));
        QCOMPARE(created.data().username, QStringLiteral("laila.s"));
        // Registration alone signs nobody in; the session only appears after the code is verified.
        QVERIFY(!m_local->hasSession());

        const QString code = m_server->lastMailCode(data.email);
        QVERIFY(!code.isEmpty());
        // Picks a code that is surely wrong: 000000 unless the real code happens to be 000000, in
        // which case 111111.
        const auto wrong = runTask(m_repository->verifySignupOtp(
            data,
            code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000"),
            true));
        QVERIFY(wrong.isFailure());
        QCOMPARE(wrong.failure().message(),
                 QStringLiteral("The verification code is invalid or has expired."));

        // The correct code both verifies the account and signs in, carrying the registered school
        // name and id 4 into the returned user.
        const auto verified = runTask(m_repository->verifySignupOtp(data, code, true));
        QVERIFY2(verified.isSuccess(),
                 qPrintable(verified.isFailure() ? verified.failure().message() : QString()));
        QCOMPARE(verified.data().role, UserRole::student);
        QCOMPARE(verified.data().school, QStringLiteral("Dokki Language School"));
        QCOMPARE(verified.data().schoolId, std::optional<qint64>(4));
        QVERIFY(m_local->hasSession());
        QVERIFY(tokenWorks());
        // Usable offline from now on.
        const auto offline = runTask(
            m_offline->loginOffline(UserRole::student, data.email, QStringLiteral("Laila@12345")));
        QVERIFY(offline.isSuccess());
    }

    // Each row makes the server refuse the registration for a different reason and expects that
    // reason's message unchanged.
    void refusedRegistrationsSayWhy_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("used code") << "new.user"
                                   << "TMB-USED-0000"
                                   << "This access code has already been used.";
        QTest::newRow("unknown code") << "new.user"
                                      << "TMB-NOPE-9999"
                                      << "Invalid access code.";
        // mona.adel already belongs to a seeded account, so only the user name clashes here.
        QTest::newRow("taken user name") << "mona.adel"
                                         << "TMB-REG2-0002"
                                         << "The username has already been taken.";
    }
    void refusedRegistrationsSayWhy() {
        QFETCH(QString, username);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const auto result = runTask(m_repository->registerAccount(
            newStudent(username, QStringLiteral("new@tallowmere.test"), code)));
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kind(), FailureKind::badRequest);
        QCOMPARE(result.failure().message(), message);
    }

    // The old password stops working online and on this device.
    void resetPasswordReplacesTheOldOneEverywhere() {
        // Signs in by user name with remember-me; the offline entry is then looked up by e-mail,
        // so it answers to either identifier.
        QVERIFY(runTask(m_repository->login(UserRole::student, QStringLiteral("omar.hassan"),
                                            omarPassword, true))
                    .isSuccess());
        QVERIFY(runTask(m_credentials->findByIdentifier(omarEmail)).has_value());

        const auto sent = runTask(m_reset->requestReset(omarEmail));
        QVERIFY(sent.isSuccess());
        QCOMPARE(sent.data(), QStringLiteral("We sent a reset code to %1.").arg(omarEmail));
        // Skipping the code is refused.
        const auto early = runTask(m_reset->setNewPassword("Fresh@2024", omarEmail, "Fresh@2024"));
        QCOMPARE(early.failure().message(), QStringLiteral("Please verify the reset code first."));

        const QString code = m_server->lastMailCode(omarEmail);
        QVERIFY(runTask(m_reset->verifyOtp(omarEmail, code)).isSuccess());
        const auto changed =
            runTask(m_reset->setNewPassword("Fresh@2024", omarEmail, "Fresh@2024"));
        QVERIFY(changed.isSuccess());

        // After the reset the old password fails online by e-mail and offline by user name.
        QVERIFY(runTask(m_repository->login(UserRole::student, omarEmail, omarPassword, false))
                    .isFailure());
        QVERIFY(runTask(m_offline->loginOffline(UserRole::student, QStringLiteral("omar.hassan"),
                                                omarPassword))
                    .isFailure());
        // This online sign-in with the new password comes before the offline check that follows
        // it.
        QVERIFY(runTask(m_repository->login(UserRole::student, omarEmail, "Fresh@2024", false))
                    .isSuccess());
        QVERIFY(runTask(m_offline->loginOffline(UserRole::student, omarEmail, "Fresh@2024"))
                    .isSuccess());
    }

    void refusedResetStepsAreFailures() {
        // An unknown e-mail is a bad request carrying the server's own message.
        const auto unknown = runTask(m_reset->requestReset(QStringLiteral("nobody@x.io")));
        QCOMPARE(unknown.failure().kind(), FailureKind::badRequest);
        QCOMPARE(unknown.failure().message(),
                 QStringLiteral("We could not find an account with that email."));
        QVERIFY(runTask(m_reset->requestReset(omarEmail)).isSuccess());
        // A malformed code is refused with the same message as an expired or wrong one.
        const auto wrong = runTask(m_reset->verifyOtp(omarEmail, QStringLiteral("abc123")));
        QCOMPARE(wrong.failure().message(),
                 QStringLiteral("The verification code is invalid or has expired."));
    }
};

// A code with a leading zero: sent as text it keeps the zero and is accepted.
class TestLeadingZeroCode : public QObject, protected PlatformAuthRig {
    Q_OBJECT
private Q_SLOTS:
    void codeKeepsItsLeadingZero() {
        // The --fixed-code argument makes the server mail 012345, a code whose first digit would
        // be lost if it were sent as a number.
        m_server = std::make_unique<PlatformServerFixture>(
            QStringList{QStringLiteral("--fixed-code"), QStringLiteral("012345")});
        QVERIFY(m_server->isRunning());
        auto secrets = std::make_shared<FakeSecretStore>();
        // As in the other class's init, one secret store is shared by the datasource and
        // setUpAccounts.
        setUpAccounts(std::make_shared<AuthLocalDatasource>(std::make_shared<FakeLocalStorage>(),
                                                            secrets,
                                                            SessionLifetime::systemClock()),
                      secrets);
        PasswordResetRepositoryImpl reset(m_remote, m_credentials);
        QVERIFY(runTask(reset.requestReset(omarEmail)).isSuccess());
        QCOMPARE(m_server->lastMailCode(omarEmail), QStringLiteral("012345"));
        // The number the code would become is not the code.
        Json asNumber = Json::object();
        asNumber["email"] = omarEmail.toStdString();
        asNumber["otp"] = 12345;
        // The raw API call reports the server's refusal by throwing Failure rather than returning
        // a failed result.
        QVERIFY_THROWS_EXCEPTION(
            Failure,
            runTask(m_api->post(AuthRemoteDatasource::verifyForgetPasswordPath, asNumber)));
        // Through the repository the same code, sent as text, is accepted.
        QVERIFY(runTask(reset.verifyOtp(omarEmail, QStringLiteral("012345"))).isSuccess());
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TestAccountFlowsPlatformServer flows;
    TestLeadingZeroCode leadingZero;
    // The bitwise OR does not short-circuit, so both classes always run, and the process exits
    // non-zero if either one failed.
    return QTest::qExec(&flows, argc, argv) | QTest::qExec(&leadingZero, argc, argv);
}
#include "tst_account_flows_platform_server.moc"
