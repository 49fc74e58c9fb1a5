/*
 * Tests profile edits end to end against the local platform server fixture, using the real API
 * client that PlatformAuthRig provides. initTestCase starts the fixture once and stops the whole
 * case if it is not running. Before each test, init resets the server, rebuilds the local stores,
 * signs the student account in through the rig's repository and places that account in the
 * session. Each test then edits through ProfileRepositoryImpl and checks the returned account, the
 * session and the sign-ins.
 */
#include "core/services/current_session_service.h"
#include "features/profile/data/datasources/profile_remote_datasource.h"
#include "features/profile/data/repositories/profile_repository_impl.h"

#include "../auth/fake_stores.h"
#include "support/platform_auth_rig.h"
#include "support/test_support.h"

#include <QTest>

// Profile edits against the local platform server, through the real API client: an account
// whose location is incomplete can still save, a taken user name comes back under its field,
// and a new password replaces the old one on the server and in the offline sign-in.
class TestProfilePlatformServer : public QObject, protected PlatformAuthRig {
    Q_OBJECT

    std::shared_ptr<FakeLocalStorage> m_localStore;
    std::shared_ptr<FakeSecretStore> m_secretStore;
    std::shared_ptr<AuthLocalDatasource> m_local;
    std::shared_ptr<CurrentSessionService> m_session;
    // Repository under test. It shares m_local and the rig's credential store, so a saved edit
    // also reaches the stored session and the offline sign-in.
    std::shared_ptr<ProfileRepositoryImpl> m_profiles;

    // Starts from the session's current account and dereferences it, so it is only valid after
    // init has signed an account in.
    [[nodiscard]] EditProfileParams paramsOfCurrent() const {
        const UserAccountEntity& account = *m_session->currentAccount();
        return {.name = account.fullName,
                .email = account.email,
                .username = account.username,
                .countryId = account.countryId,
                .cityId = account.cityId,
                .regionId = account.zoneId,
                .schoolId = account.schoolId};
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<PlatformServerFixture>();
        QVERIFY(m_server->isRunning());
    }

    void init() {
        // Resetting the server undoes any change from the previous test, such as a changed
        // password or username.
        QVERIFY(m_server->reset());
        m_localStore = std::make_shared<FakeLocalStorage>();
        m_secretStore = std::make_shared<FakeSecretStore>();
        m_local = std::make_shared<AuthLocalDatasource>(m_localStore, m_secretStore);
        setUpAccounts(m_local, m_secretStore);
        m_session = std::make_shared<CurrentSessionService>();
        m_profiles = std::make_shared<ProfileRepositoryImpl>(
            m_session, m_local, std::make_shared<ProfileRemoteDatasource>(m_api), m_credentials);
        const auto signedIn =
            runTask(m_repository->login(UserRole::student, monaEmail, monaPassword, true));
        QVERIFY(signedIn.isSuccess());
        // The session service is filled by hand, because the profile repository reads the current
        // account from it.
        m_session->setCurrentAccount(signedIn.data());
    }

    void missingPlaceIdsAreLeftOutAndKept() {
        EditProfileParams params = paramsOfCurrent();
        params.name = QStringLiteral("Mona Salem");
        // Without the region and school ids, those keys are left out of the request.
        params.regionId.reset();
        params.schoolId.reset();
        const auto saved = runTask(m_profiles->updateProfile(params));
        QVERIFY2(saved.isSuccess(),
                 qPrintable(saved.isFailure() ? saved.failure().message() : QString()));
        QCOMPARE(saved.data().fullName, QStringLiteral("Mona Salem"));
        // The server keeps the places it was not sent.
        QCOMPARE(saved.data().zoneId, std::optional<qint64>(1));
        QCOMPARE(m_session->currentAccount()->fullName, QStringLiteral("Mona Salem"));
    }

    void takenUsernameComesBackUnderItsField() {
        EditProfileParams params = paramsOfCurrent();
        // A username that already belongs to another account on the server.
        params.username = QStringLiteral("omar.hassan");
        const auto taken = runTask(m_profiles->updateProfile(params));
        QVERIFY(taken.isFailure());
        QCOMPARE(taken.failure().kind(), FailureKind::badRequest);
        QCOMPARE(taken.failure().fieldMessages(QStringLiteral("username")).value(0),
                 QStringLiteral("The username has already been taken."));
        // The rejected edit leaves the session's username as it was.
        QCOMPARE(m_session->currentAccount()->username, QStringLiteral("mona.adel"));
    }

    void newPasswordReplacesTheOldOneEverywhere() {
        EditProfileParams params = paramsOfCurrent();
        params.oldPassword = monaPassword;
        params.password = QStringLiteral("NewPass123");
        params.passwordConfirmation = QStringLiteral("NewPass123");
        QVERIFY(runTask(m_profiles->updateProfile(params)).isSuccess());

        // The old password now fails offline, and the new one succeeds, so the offline sign-in
        // holds the replaced password.
        QVERIFY(runTask(m_offline->loginOffline(UserRole::student, monaEmail, monaPassword))
                    .isFailure());
        QVERIFY(runTask(m_offline->loginOffline(UserRole::student, monaEmail, "NewPass123"))
                    .isSuccess());
        // The server itself now rejects the old password and accepts the new one.
        QVERIFY(runTask(m_repository->login(UserRole::student, monaEmail, monaPassword, false))
                    .isFailure());
        QVERIFY(runTask(m_repository->login(UserRole::student, monaEmail, "NewPass123", false))
                    .isSuccess());
    }
};

QTEST_GUILESS_MAIN(TestProfilePlatformServer)
#include "tst_profile_platform_server.moc"
