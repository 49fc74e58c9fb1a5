#include "core/cubit/locale_cubit.h"
#include "core/cubit/theme_cubit.h"
#include "core/di/service_registry.h"
#include "core/network/auth_interceptor.h"
#include "core/network/http_api_consumer.h"
#include "core/network/http_client.h"
#include "core/router/app_router.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/current_session_service.h"
#include "core/services/storage/in_memory_local_storage_service.h"
#include "core/services/storage/in_memory_secure_token_storage.h"
#include "core/theme/kit_setup.h"
#include "core/utils/session_lifetime.h"
#include "core/utils/window_setup.h"
#include "features/auth/data/datasources/auth_local_datasource.h"
#include "features/auth/data/datasources/auth_remote_datasource.h"
#include "features/auth/data/datasources/offline_credential_store.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/data/repositories/offline_auth_repository_impl.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/auth/domain/usecases/logout_usecase.h"
#include "features/auth/domain/usecases/offline_login_usecase.h"
#include "features/auth/domain/usecases/resend_signup_otp_usecase.h"
#include "features/auth/domain/usecases/restore_session_usecase.h"
#include "features/auth/domain/usecases/verify_signup_otp_usecase.h"
#include "features/auth/presentation/cubit/login_cubit.h"
#include "support/platform_server_fixture.h"
#include "support/test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(TallowmereAppPlugin)
Q_IMPORT_QML_PLUGIN(TallowmereKitPlugin)

// The welcome and sign-in screens in the whole window, signing in against the local platform
// server. The registry holds the rows these screens use, with the API client on the server.
class TestLoginViewGui : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PlatformServerFixture> m_server;
    std::shared_ptr<AppRouter> m_router;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;
    std::shared_ptr<bool> m_online = std::make_shared<bool>(true);

    void registerRows() {
        auto& r = ServiceRegistry::instance();
        const QString baseUrl = m_server->baseUrl().toString();
        // The OS reports no network; whether the server answers decides, and the test says.
        auto online = m_online;
        r.registerLazySingleton<ConnectivityService>([online] {
            return std::make_shared<ConnectivityService>(
                std::make_shared<FakeNetworkStatusSource>(
                    QList{NetworkStatusSource::ConnectionKind::none}),
                [online]() -> QCoro::Task<bool> { co_return *online; });
        });
        r.registerLazySingleton<CurrentSessionService>(
            [] { return std::make_shared<CurrentSessionService>(); });
        r.registerSingleton<LocalStorageService>(std::make_shared<InMemoryLocalStorageService>(
            QHash<QString, QString>{{"tallowmere.settings.locale", "en"}}));
        r.registerLazySingleton<LocalePreferenceRepository>([&r] {
            return std::make_shared<LocalePreferenceRepositoryImpl>(r.get<LocalStorageService>());
        });
        r.registerLazySingleton<LocaleCubit>(
            [&r] { return std::make_shared<LocaleCubit>(r.get<LocalePreferenceRepository>()); });
        r.registerLazySingleton<ThemePreferenceRepository>([&r] {
            return std::make_shared<ThemePreferenceRepositoryImpl>(r.get<LocalStorageService>());
        });
        r.registerLazySingleton<ThemeCubit>(
            [&r] { return std::make_shared<ThemeCubit>(r.get<ThemePreferenceRepository>()); });
        r.registerLazySingleton<SecureTokenStorage>(
            [] { return std::make_shared<InMemorySecureTokenStorage>(); });
        r.registerLazySingleton<AuthLocalDatasource>([&r] {
            return std::make_shared<AuthLocalDatasource>(r.get<LocalStorageService>(),
                                                         r.get<SecureTokenStorage>(),
                                                         SessionLifetime::systemClock());
        });
        r.registerLazySingleton<HttpClient>([&r, baseUrl] {
            auto interceptor = std::make_shared<AuthInterceptor>(
                [&r] { return r.get<AuthLocalDatasource>()->token(); }, [] {});
            return HttpClients::api(baseUrl, interceptor);
        });
        r.registerLazySingleton<ApiConsumer>(
            [&r] { return std::make_shared<HttpApiConsumer>(r.get<HttpClient>()); });
        r.registerLazySingleton<AuthRemoteDatasource>(
            [&r] { return std::make_shared<AuthRemoteDatasource>(r.get<ApiConsumer>()); });
        r.registerLazySingleton<OfflineCredentialStore>([&r] {
            return std::make_shared<OfflineCredentialStore>(r.get<SecureTokenStorage>(), true,
                                                            SessionLifetime::systemClock());
        });
        r.registerLazySingleton<AuthRepository>([&r] {
            return std::make_shared<AuthRepositoryImpl>(r.get<AuthRemoteDatasource>(),
                                                        r.get<AuthLocalDatasource>(),
                                                        r.get<OfflineCredentialStore>());
        });
        r.registerLazySingleton<OfflineAuthRepository>([&r] {
            return std::make_shared<OfflineAuthRepositoryImpl>(r.get<OfflineCredentialStore>(),
                                                               r.get<AuthLocalDatasource>(),
                                                               r.get<AuthRepository>());
        });
        r.registerLazySingleton<LogoutUseCase>([&r] {
            return std::make_shared<LogoutUseCase>(
                r.get<AuthRepository>(), r.get<CurrentSessionService>(),
                r.get<LocalStorageService>(), []() -> QCoro::Task<> { co_return; });
        });
        r.registerFactory<LoginCubit>([&r] {
            auto auth = r.get<AuthRepository>();
            return std::make_unique<LoginCubit>(
                std::make_shared<LoginUseCase>(auth), std::make_shared<RestoreSessionUseCase>(auth),
                r.get<ConnectivityService>(), r.get<CurrentSessionService>(),
                std::make_shared<VerifySignupOtpUseCase>(auth),
                std::make_shared<ResendSignupOtpUseCase>(auth),
                std::make_shared<OfflineLoginUseCase>(r.get<OfflineAuthRepository>()));
        });
        m_router = std::make_shared<AppRouter>(r.get<CurrentSessionService>().get());
        r.registerSingleton<AppRouter>(m_router);
    }

    // Walks the visual tree: items made by a Repeater or a Loader are not QObject children.
    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        if (item->objectName() == name && item->isVisible()) {
            return item;
        }
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findIn(child, name)) {
                return found;
            }
        }
        return nullptr;
    }
    // The window's toast host (the item that shows Toasts' messages).
    static QQuickItem* findToast(QQuickItem* item) {
        if (item->metaObject()->indexOfProperty("currentMessage") >= 0) {
            return item;
        }
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findToast(child)) {
                return found;
            }
        }
        return nullptr;
    }
    [[nodiscard]] QQuickItem* findItem(const char* name) const {
        return findIn(m_window->contentItem(), QLatin1String(name));
    }
    void click(QQuickItem* item) {
        QVERIFY(item);
        // A language or theme switch may still be laying the page out.
        const auto centre = [item] {
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        };
        QTRY_VERIFY(m_window->contentItem()->boundingRect().contains(centre()));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre());
    }
    // Types into the text input of an AppTextFormField.
    void typeInto(const char* fieldName, const QString& text) {
        QQuickItem* field = findItem(fieldName);
        QVERIFY(field);
        auto* input = field->property("field").value<QQuickItem*>();
        QVERIFY(input);
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());
        for (const QChar c : text) {
            QTest::keyClick(m_window, c.toLatin1());
        }
    }

    // With TALLOWMERE_SCREENSHOTS=<folder>, saves the window in both languages and themes;
    // restores English and light afterwards.
    void saveScreenshots(const QString& name) {
        const QString folder = qEnvironmentVariable("TALLOWMERE_SCREENSHOTS");
        if (folder.isEmpty()) {
            return;
        }
        auto& registry = ServiceRegistry::instance();
        auto locale = registry.get<LocaleCubit>();
        auto theme = registry.get<ThemeCubit>();
        for (auto lang : {SupportedLocale::en, SupportedLocale::ar}) {
            for (auto pref : {AppThemePreference::light, AppThemePreference::dark}) {
                runTask(locale->setLocale(lang));
                runTask(theme->setTheme(pref));
                QTest::qWait(400);
                m_window->grabWindow().save(
                    QStringLiteral("%1/%2_%3_%4.png")
                        .arg(folder, name, SupportedLocales::name(lang),
                             pref == AppThemePreference::dark ? "dark" : "light"));
            }
        }
        runTask(locale->setLocale(SupportedLocale::en));
        runTask(theme->setTheme(AppThemePreference::light));
        // Let the layout settle before the test clicks by position again.
        QTest::qWait(400);
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<PlatformServerFixture>();
        QVERIFY(m_server->isRunning());
        KitSetup::loadFonts();
        registerRows();

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Tallowmere/App/app/Main.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        configureMainWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_COMPARE_WITH_TIMEOUT(m_router->location(), QStringLiteral("/welcome"), 5000);
    }

    void cleanupTestCase() {
        m_engine.reset();
        ServiceRegistry::instance().reset();
    }

    // Offline on a device where nobody has signed in: the panel replaces the form.
    void offlinePanelOnAFreshDevice() {
        *m_online = false;
        QTRY_VERIFY(findItem("continueAsTeacherButton"));
        click(findItem("continueAsTeacherButton"));
        QTRY_COMPARE(m_router->location(), QStringLiteral("/login?role=teacher"));
        QTRY_VERIFY(findItem("offlineLoginPanel"));
        QVERIFY(!findItem("signInButton"));
        saveScreenshots(QStringLiteral("login_offline_panel"));

        // Nothing saved meanwhile: "Continue Offline" leaves the panel as it is.
        click(findItem("offlinePanelContinueButton"));
        QTest::qWait(100);
        QVERIFY(findItem("offlineLoginPanel"));
        click(findItem("offlinePanelBackButton"));
        QTRY_COMPARE(m_router->location(), QStringLiteral("/welcome"));
        *m_online = true;
    }

    void wrongPasswordShowsTheErrorToastEachTime() {
        m_router->go(QStringLiteral("/login?role=student"));
        QTRY_VERIFY(findItem("signInButton"));
        typeInto("identifierField", QStringLiteral("mona.adel"));
        typeInto("passwordField", QStringLiteral("wrong-password"));
        QQuickItem* toast = findToast(m_window->contentItem());
        QVERIFY(toast);
        for (int attempt = 0; attempt < 2; ++attempt) {
            QMetaObject::invokeMethod(toast, "dismiss");
            QVERIFY(!toast->property("shown").toBool());
            QTest::keyClick(m_window, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(toast->property("shown").toBool(), 10000);
            QCOMPARE(toast->property("currentMessage").toString(),
                     QStringLiteral("The email or password is incorrect."));
        }
        QCOMPARE(m_router->location(), QStringLiteral("/login?role=student"));
        m_router->go(QStringLiteral("/welcome"));
    }

    void studentSignsInWithEmailAndOut() {
        QTRY_VERIFY(findItem("continueAsStudentButton"));
        saveScreenshots(QStringLiteral("welcome"));
        click(findItem("continueAsStudentButton"));
        QTRY_COMPARE(m_router->location(), QStringLiteral("/login?role=student"));
        QTRY_VERIFY(findItem("signInButton"));
        saveScreenshots(QStringLiteral("login"));

        typeInto("identifierField", QStringLiteral("mona@tallowmere.test"));
        typeInto("passwordField", QStringLiteral("Mona@12345"));
        // Enter in the password field submits.
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_router->location(), QStringLiteral("/home"), 10000);

        QQuickItem* signedInAs = nullptr;
        QTRY_VERIFY((signedInAs = findItem("homeSignedInAs")) != nullptr);
        QTRY_VERIFY(signedInAs->property("text").toString().startsWith(
            QStringLiteral("Signed in as Mona")));
        QQuickItem* badge = findItem("homeRoleBadge");
        QVERIFY(badge);
        QCOMPARE(badge->property("text").toString(), QStringLiteral("Student"));
        saveScreenshots(QStringLiteral("home"));

        click(findItem("signOutButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_router->location(), QStringLiteral("/welcome"), 10000);
        QVERIFY(!ServiceRegistry::instance().get<CurrentSessionService>()->hasAccount());
    }

    void teacherOnStudentScreenGetsTheWrongRoleNotice() {
        m_router->go(QStringLiteral("/login?role=student"));
        QTRY_VERIFY(findItem("signInButton"));
        typeInto("identifierField", QStringLiteral("sara.teacher"));
        typeInto("passwordField", QStringLiteral("Sara@12345"));
        click(findItem("signInButton"));

        QQuickItem* message = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((message = findItem("roleMismatchMessage")) != nullptr, 10000);
        QCOMPARE(message->property("text").toString(),
                 QStringLiteral("This is a Teacher account. Please use the Teacher login."));
        saveScreenshots(QStringLiteral("login_role_mismatch"));
        click(findItem("roleMismatchGoButton"));
        QTRY_COMPARE(m_router->location(), QStringLiteral("/login?role=teacher"));
        QVERIFY(!ServiceRegistry::instance().get<CurrentSessionService>()->hasAccount());
    }

    void inactiveAccountGetsTheCodeEntry() {
        m_router->go(QStringLiteral("/login?role=student"));
        QTRY_VERIFY(findItem("signInButton"));
        typeInto("identifierField", QStringLiteral("karim@tallowmere.test"));
        typeInto("passwordField", QStringLiteral("Karim@12345"));
        QTest::keyClick(m_window, Qt::Key_Return);

        QQuickItem* resend = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((resend = findItem("otpResendButton")) != nullptr, 10000);
        // The automatic resend went out, so the cooldown already runs.
        QTRY_VERIFY(
            resend->property("text").toString().startsWith(QStringLiteral("Resend code in ")));
        QVERIFY(!resend->isEnabled());
        saveScreenshots(QStringLiteral("login_code_entry"));

        const QString code = m_server->lastMailCode(QStringLiteral("karim@tallowmere.test"));
        QVERIFY(!code.isEmpty());
        typeInto("otpCodeField", code);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_router->location(), QStringLiteral("/home"), 10000);
        QTRY_VERIFY(findItem("homeSignedInAs"));
        ServiceRegistry::instance().get<CurrentSessionService>()->clear();
        QTRY_COMPARE(m_router->location(), QStringLiteral("/welcome"));
    }
};

QTEST_MAIN(TestLoginViewGui)
#include "tst_login_view_gui.moc"
