#include "core/cubit/locale_cubit.h"
#include "core/cubit/theme_cubit.h"
#include "core/di/service_registry.h"
#include "core/router/app_router.h"
#include "core/router/routes.h"
#include "core/services/connectivity/network_status_source.h"
#include "core/services/current_session_service.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/services/storage/in_memory_secure_token_storage.h"
#include "features/auth/domain/usecases/offline_login_usecase.h"
#include "features/auth/domain/usecases/restore_session_usecase.h"
#include "support/app_window_fixture.h"
#include "support/gui_test_main.h"
#include "support/test_support.h"
#include "support/window_test_rig.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using Kind = NetworkStatusSource::ConnectionKind;

// The profile in the whole window against the local platform server, as Mona: her details and
// places, the avatar, the language and theme switching every screen at once and after a
// restart, an edit that survives a restart online and offline, a new password that moves the
// offline sign-in with it, and a server field error under its field. Each test starts the
// application afresh on a new store; the server is reset after each.
class TestProfileViewGui : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowTestRig> m_rig;
    std::shared_ptr<InMemoryLocalStorageService> m_storage;
    std::shared_ptr<InMemorySecureTokenStorage> m_secrets;
    AppWindowFixture* m_app = nullptr;

    void startApp(bool online, const std::function<void()>& beforeWindow,
                  const std::optional<SeededAccount>& account = std::nullopt) {
        ServiceLocatorOptions options = m_rig->options(m_storage);
        options.secureStorage = m_secrets;
        options.networkStatus = std::make_shared<FakeNetworkStatusSource>(
            QList<Kind>{online ? Kind::wifi : Kind::none});
        options.reachabilityCheck = [online]() -> QCoro::Task<bool> { co_return online; };
        QVERIFY(m_rig->open(std::move(options), account, beforeWindow));
        m_app = m_rig->app();
    }
    void startSignedIn(const SeededAccount& account) { startApp(true, {}, account); }
    // The next start of the application on the same stores, with the session it restores.
    void restart(bool online) {
        closeApp();
        bool restored = false;
        startApp(online, [&restored] {
            auto& registry = ServiceRegistry::instance();
            const auto account = runTask(registry.get<RestoreSessionUseCase>()->call());
            if (account) {
                registry.get<CurrentSessionService>()->setCurrentAccount(*account);
                restored = true;
            }
        });
        QVERIFY(restored);
    }
    void closeApp() {
        m_app = nullptr;
        m_rig->close();
    }

    [[nodiscard]] QQuickItem* findItem(const QString& name) const {
        return m_app->findItem(name, true);
    }
    [[nodiscard]] QString textOf(const QString& name) const {
        QQuickItem* item = findItem(name);
        return item ? item->property("text").toString() : QString();
    }
    void click(const QString& name) const {
        QQuickItem* item = nullptr;
        QTRY_VERIFY2((item = findItem(name)) != nullptr, qPrintable(name));
        QTRY_VERIFY(item->isEnabled());
        // As a keyboard user would reach it: the page scrolls the focused control into view.
        item->forceActiveFocus();
        m_app->click(item);
    }
    // Replaces what a field of the form holds, typing as a user would.
    void typeInto(const QString& name, const QString& text) const {
        QQuickItem* field = nullptr;
        QTRY_VERIFY2((field = findItem(name)) != nullptr, qPrintable(name));
        auto* input = field->property("field").value<QQuickItem*>();
        QVERIFY(input);
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());
        QMetaObject::invokeMethod(input, "selectAll");
        QTest::keyClick(m_app->window(), Qt::Key_Backspace);
        for (const QChar c : text) {
            QTest::keyClick(m_app->window(), c.toLatin1());
        }
    }
    // Opens the profile and waits for its four place names.
    void openProfile() {
        m_app->router()->go(Routes::profile);
        QTRY_VERIFY_WITH_TIMEOUT(findItem("profileFullName") != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem("profileFieldLoading_school") == nullptr &&
                                     findItem("profileFieldLoading_city") == nullptr &&
                                     findItem("profileFieldLoading_zone") == nullptr &&
                                     findItem("profileFieldLoading_country") == nullptr,
                                 10000);
    }
    [[nodiscard]] QString fieldValue(const QString& name) const {
        return textOf("profileFieldValue_" + name);
    }
    void saveEdit() {
        click("editSaveButton");
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->location(), QString(Routes::profile), 10000);
    }
    [[nodiscard]] static QString locale() {
        return ServiceRegistry::instance().get<LocaleCubit>()->state().name();
    }
    [[nodiscard]] static bool dark() {
        return ServiceRegistry::instance().get<ThemeCubit>()->state().dark();
    }

private Q_SLOTS:
    void initTestCase() {
        m_rig = std::make_unique<WindowTestRig>();
        QVERIFY(m_rig->isServerRunning());
    }
    void init() {
        QVERIFY(m_rig->useFreshSupportDir());
        m_storage = WindowTestRig::store();
        m_secrets = std::make_shared<InMemorySecureTokenStorage>();
    }
    void cleanup() {
        closeApp();
        QVERIFY(m_rig->server().reset());
    }
    void cleanupTestCase() { m_rig.reset(); }

    void showsTheProfileAndItsAvatar() {
        startSignedIn(SeededAccounts::mona);
        openProfile();
        QCOMPARE(textOf("profileFullName"), QStringLiteral("Mona Adel"));
        QCOMPARE(textOf("profileUsername"), QStringLiteral("@mona.adel"));
        QCOMPARE(fieldValue("email"), QStringLiteral("mona@tallowmere.test"));
        QCOMPARE(fieldValue("accountType"), QStringLiteral("Student"));
        for (const char* place : {"school", "city", "zone", "country"}) {
            QVERIFY2(!fieldValue(place).isEmpty() && !fieldValue(place).contains("not"), place);
        }
        QVERIFY(!textOf("profileVersion").isEmpty());
        m_app->saveScreenshots(QStringLiteral("profile"), SupportedLocale::en);

        // The student's four pictures; the first is hers until she chooses another.
        QVERIFY(findItem("profileAvatar")->property("source").toString().endsWith("student_1.png"));
        click("profileAvatarButton");
        QTRY_VERIFY(findItem("avatarOption_4"));
        QCOMPARE(findItem("avatarOption_1")->property("checked").toBool(), true);
        m_app->saveScreenshots(QStringLiteral("profile_avatar_dialog"), SupportedLocale::en);
        click("avatarOption_3");
        QTRY_VERIFY(findItem("avatarOption_3") == nullptr);
        QTRY_VERIFY(
            findItem("profileAvatar")->property("source").toString().endsWith("student_3.png"));
        QCOMPARE(m_storage->getString("tallowmere.profile.avatar.1"),
                 std::optional<QString>("student_3"));

        // Cancelling the sign-out leaves everything as it was.
        click("profileSignOutButton");
        QTRY_VERIFY(findItem("dialogCancel"));
        m_app->saveScreenshots(QStringLiteral("profile_sign_out"), SupportedLocale::en);
        click("dialogCancel");
        QTRY_VERIFY(findItem("dialogCancel") == nullptr);
        QVERIFY(ServiceRegistry::instance().get<CurrentSessionService>()->hasAccount());
        QCOMPARE(m_app->router()->location(), QString(Routes::profile));
    }

    // The school list fails and its name was never seen: that field alone says so and offers
    // "Retry", which finds it once the list loads.
    void placeThatFailsToLoadOffersRetry() {
        QVERIFY(m_rig->server().setFault("GET", "/api/schools",
                                         {{"type", "respond"},
                                          {"status", 500},
                                          {"body", R"({"status":false,"message":"Down"})"},
                                          {"content_type", "application/json"}}));
        startSignedIn(SeededAccounts::mona);
        openProfile();
        QCOMPARE(fieldValue("school"), QStringLiteral("Could not load school information"));
        QCOMPARE(fieldValue("city"), QStringLiteral("Cairo"));
        QVERIFY(findItem("profileRetry_city") == nullptr);
        m_app->saveScreenshots(QStringLiteral("profile_place_failed"), SupportedLocale::en);
        QVERIFY(m_rig->server().setFault("GET", "/api/schools", {}));
        click("profileRetry_school");
        QTRY_COMPARE_WITH_TIMEOUT(fieldValue("school"), QStringLiteral("Nile Valley School"),
                                  10000);
        QVERIFY(findItem("profileRetry_school") == nullptr);
    }

    // Arabic and dark from the profile: the whole window follows at once, and the next start.
    void languageAndThemeSwitchEverythingAndStay() {
        startSignedIn(SeededAccounts::mona);
        openProfile();
        click("profileLanguageRow");
        QTRY_VERIFY(findItem("languageOption_ar"));
        m_app->saveScreenshots(QStringLiteral("profile_language_dialog"), SupportedLocale::en);
        click("languageOption_ar");
        QTRY_COMPARE(locale(), QStringLiteral("ar"));
        QTRY_COMPARE(fieldValue("accountType"), QStringLiteral("طالب"));
        // Mirrored: the avatar, at the start of the header, is now on the right.
        QQuickItem* avatar = findItem("profileAvatar");
        QTRY_VERIFY(avatar->mapToScene(QPointF(avatar->width(), 0)).x() >
                    m_app->window()->width() / 2.0);

        click("profileThemeRow");
        QTRY_VERIFY(findItem("themeOption_dark"));
        m_app->saveScreenshots(QStringLiteral("profile_theme_dialog"), SupportedLocale::ar);
        click("themeOption_dark");
        QTRY_VERIFY(dark());
        QCOMPARE(textOf("profileFullName"), QStringLiteral("Mona Adel"));

        // Another screen follows without a restart.
        m_app->router()->go(Routes::home);
        QTRY_COMPARE_WITH_TIMEOUT(textOf("homeGreeting"), QStringLiteral("مرحبًا يا Mona!"), 10000);

        restart(true);
        QCOMPARE(locale(), QStringLiteral("ar"));
        QVERIFY(dark());
        openProfile();
        QTRY_COMPARE(fieldValue("accountType"), QStringLiteral("طالب"));
    }

    // Full name and user name changed and saved: the new values show, after a restart online
    // and after an offline start.
    void editedNamesSurviveRestartOnlineAndOffline() {
        startSignedIn(SeededAccounts::mona);
        openProfile();
        click("profileEditButton");
        QTRY_COMPARE(m_app->router()->location(), QStringLiteral("/profile/edit"));
        QTRY_VERIFY(findItem("editNameField"));
        QCOMPARE(findItem("editUsernameField")->property("text").toString(),
                 QStringLiteral("mona.adel"));
        m_app->saveScreenshots(QStringLiteral("edit_profile"), SupportedLocale::en);
        typeInto("editNameField", "Mona Salem");
        typeInto("editUsernameField", "@Mona.Salem");
        saveEdit();
        QTRY_COMPARE(textOf("profileFullName"), QStringLiteral("Mona Salem"));
        QCOMPARE(textOf("profileUsername"), QStringLiteral("@mona.salem"));

        restart(true);
        openProfile();
        QCOMPARE(textOf("profileFullName"), QStringLiteral("Mona Salem"));
        QCOMPARE(textOf("profileUsername"), QStringLiteral("@mona.salem"));

        // Signed out, then offline: the saved offline sign-in knows the new user name and shows
        // the new name; the places come from the names remembered online.
        ServiceRegistry::instance().get<CurrentSessionService>()->clear();
        closeApp();
        bool signedIn = false;
        startApp(false, [&signedIn] {
            auto& registry = ServiceRegistry::instance();
            const auto result = runTask(registry.get<OfflineLoginUseCase>()->call(
                UserRole::student, QStringLiteral("mona.salem"), QStringLiteral("Mona@12345")));
            if (result.isSuccess()) {
                registry.get<CurrentSessionService>()->setCurrentAccount(result.data());
                signedIn = true;
            }
        });
        QVERIFY(signedIn);
        openProfile();
        QCOMPARE(textOf("profileFullName"), QStringLiteral("Mona Salem"));
        QCOMPARE(textOf("profileUsername"), QStringLiteral("@mona.salem"));
        QVERIFY(!fieldValue("country").startsWith("Could not"));
    }

    // A new password set in the profile: after signing out, offline, it signs in and the old
    // one does not.
    void newPasswordMovesTheOfflineSignIn() {
        startSignedIn(SeededAccount{UserRole::student, "mona@tallowmere.test", "Mona@12345"});
        openProfile();
        click("profileEditButton");
        QTRY_COMPARE(m_app->router()->location(), QStringLiteral("/profile/edit"));
        QTRY_VERIFY(findItem("editOldPasswordField"));
        typeInto("editOldPasswordField", "Mona@12345");
        typeInto("editNewPasswordField", "NewPass123");
        typeInto("editConfirmPasswordField", "NewPass123");
        saveEdit();

        click("profileSignOutButton");
        QTRY_VERIFY(findItem("dialogConfirm"));
        click("dialogConfirm");
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->location(), QStringLiteral("/welcome"), 10000);
        QVERIFY(!ServiceRegistry::instance().get<CurrentSessionService>()->hasAccount());

        closeApp();
        startApp(false, {});
        auto offline = ServiceRegistry::instance().get<OfflineLoginUseCase>();
        QVERIFY(runTask(offline->call(UserRole::student, "mona@tallowmere.test", "Mona@12345"))
                    .isFailure());
        QVERIFY(runTask(offline->call(UserRole::student, "mona@tallowmere.test", "NewPass123"))
                    .isSuccess());
    }

    // A user name the server says is taken shows under its field; the form stays.
    void takenUsernameShowsUnderItsField() {
        startSignedIn(SeededAccounts::mona);
        m_app->router()->go(Routes::profile);
        m_app->router()->push(QStringLiteral("/profile/edit"));
        typeInto("editUsernameField", "omar.hassan");
        click("editSaveButton");
        QQuickItem* field = findItem("editUsernameField");
        QTRY_COMPARE_WITH_TIMEOUT(field->property("errorText").toString(),
                                  QStringLiteral("The username has already been taken."), 10000);
        QCOMPARE(m_app->router()->location(), QStringLiteral("/profile/edit"));
        QVERIFY(findItem("editProfileErrorBanner") == nullptr);
        m_app->saveScreenshots(QStringLiteral("edit_profile_field_error"), SupportedLocale::en);
        // Typing again clears it; a short new password is caught before any request.
        typeInto("editUsernameField", "mona.adel");
        QCOMPARE(field->property("errorText").toString(), QString());
        typeInto("editNewPasswordField", "short");
        click("editSaveButton");
        QTRY_COMPARE(findItem("editNewPasswordField")->property("errorText").toString(),
                     QStringLiteral("At least 8 characters."));
        QCOMPARE(findItem("editOldPasswordField")->property("errorText").toString(),
                 QStringLiteral("Enter your old password to set a new one."));
        // Back returns to the profile, unchanged.
        click("appBarBackButton");
        QTRY_COMPARE(m_app->router()->location(), QString(Routes::profile));
        QTRY_COMPARE(textOf("profileUsername"), QStringLiteral("@mona.adel"));
    }
};

TALLOWMERE_GUI_TEST_MAIN(TestProfileViewGui)
#include "tst_profile_view_gui.moc"
