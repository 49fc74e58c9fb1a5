/*
 * Fills the process-wide ServiceRegistry with the program's rows: platform and connectivity
 * services, the local store, preferences, HTTP clients, authentication and session expiry, then
 * the account and profile rows, home, library, reader and app update. Most rows are lambdas that
 * capture the registry by reference and call get inside, so a row may name a type registered
 * further down, as long as it is not requested before that row exists. The one wait is opening the
 * local store, which is awaited and registered as a ready object. The options swap in test
 * doubles; each left empty falls back to the real implementation.
 */
#include "core/di/service_locator.h"

#include "core/cubit/locale_cubit.h"
#include "core/cubit/theme_cubit.h"
#include "core/di/account_flow_registrations.h"
#include "core/di/profile_registrations.h"
#include "core/di/service_registry.h"
#include "core/network/api_config.h"
#include "core/network/auth_interceptor.h"
#include "core/network/http_api_consumer.h"
#include "core/network/http_client.h"
#include "core/services/app_info_service.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/connectivity/network_status_source.h"
#include "core/services/connectivity/server_reachability_probe.h"
#include "core/services/covers/cover_cache_service.h"
#include "core/services/current_session_service.h"
#include "core/services/downloads/book_asset_download_service.h"
#include "core/services/external_launcher_service.h"
#include "core/services/motion/reduced_motion_source.h"
#include "core/services/session/session_expiry_coordinator.h"
#include "core/services/session/session_expiry_watcher.h"
#include "core/services/session/session_state_cleanup.h"
#include "core/services/storage/chunked_secure_token_storage.h"
#include "core/services/storage/keychain_secure_token_storage.h"
#include "core/services/storage/local_storage_service.h"
#include "core/services/storage/sqlite_local_storage_service.h"
#include "core/services/window_service.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/session_lifetime.h"
#include "features/app_update/data/datasources/settings_remote_datasource.h"
#include "features/app_update/data/repositories/app_update_repository_impl.h"
#include "features/app_update/domain/usecases/check_for_update_usecase.h"
#include "features/app_update/presentation/app_update_cubit.h"
#include "features/auth/data/datasources/auth_local_datasource.h"
#include "features/auth/data/datasources/auth_remote_datasource.h"
#include "features/auth/data/datasources/offline_credential_store.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/data/repositories/offline_auth_repository_impl.h"
#include "features/auth/data/services/offline_session_reauthenticator.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/auth/domain/usecases/logout_usecase.h"
#include "features/auth/domain/usecases/offline_login_usecase.h"
#include "features/auth/domain/usecases/reauthenticate_usecase.h"
#include "features/auth/domain/usecases/resend_signup_otp_usecase.h"
#include "features/auth/domain/usecases/restore_session_usecase.h"
#include "features/auth/domain/usecases/verify_signup_otp_usecase.h"
#include "features/auth/presentation/cubit/login_cubit.h"
#include "features/home/data/repositories/home_repository_impl.h"
#include "features/home/domain/usecases/get_home_overview_usecase.h"
#include "features/home/presentation/cubit/home_cubit.h"
#include "features/library/data/datasources/library_book_store.h"
#include "features/library/data/datasources/library_cache_datasource.h"
#include "features/library/data/datasources/library_remote_datasource.h"
#include "features/library/data/repositories/library_repository_impl.h"
#include "features/library/data/services/book_version_update_coordinator.h"
#include "features/library/domain/usecases/library_usecases.h"
#include "features/library/presentation/cubit/access_code_cubit.h"
#include "features/library/presentation/cubit/library_cubit.h"
#include "features/reader/data/datasources/reading_position_keys.h"
#include "features/reader/data/repositories/reader_repository_impl.h"
#include "features/reader/domain/repositories/reader_book_lookup.h"
#include "features/reader/domain/usecases/get_book_content_usecase.h"
#include "features/reader/presentation/reader_cubit.h"
#include "features/reader/presentation/web_engine_reader_web_view_controller.h"

namespace {

// Adapts the library's book store to the reader's lookup interface, so the reader reads its book
// from, and writes progress back to, the same store the library fills and session clean-up clears.
class LibraryReaderBookLookup : public ReaderBookLookup {
public:
    explicit LibraryReaderBookLookup(std::shared_ptr<LibraryBookStore> store)
        : m_store(std::move(store)) {}
    [[nodiscard]] std::optional<BookEntity> find(const QString& bookId) const override {
        // Passes the store's optional straight through; an unknown id gives whatever the store
        // returns for it.
        return m_store->find(bookId);
    }
    // Replaces the whole entry, so the book passed in must carry every field the library still
    // needs.
    void replace(const BookEntity& book) override { m_store->replaceBook(book); }

private:
    std::shared_ptr<LibraryBookStore> m_store;
};

// A free coroutine rather than a capturing coroutine lambda: the task owns its argument.
QCoro::Task<> pauseDownloads(std::shared_ptr<BookAssetDownloadService> downloads) {
    downloads->pauseAll();
    // There is nothing to await, but the co_return makes this a coroutine so the hook can return a
    // Task as SessionCleanupHooks expects.
    co_return;
}

// What sign-out and expiry ask of the download service and of the library's book store (which
// joins here with the library).
SessionCleanupHooks sessionCleanupHooks(ServiceRegistry& registry) {
    // Built fresh on each call; both sessionCleanupHooks users (the expiry coordinator and
    // sign-out) get hooks that behave the same.
    SessionCleanupHooks hooks;
    // The service is looked up when the hook runs, not when the hooks are made, so making the
    // coordinator does not build the download service.
    hooks.pauseAllDownloads = [&registry] {
        return pauseDownloads(registry.get<BookAssetDownloadService>());
    };
    // Clears the in-memory book list shared with the library repository and the reader lookup.
    hooks.clearLibraryBooks = [&registry] { registry.get<LibraryBookStore>()->clear(); };
    return hooks;
}

} // namespace

QCoro::Task<> setupServiceLocator(ServiceLocatorOptions options) {
    auto& registry = ServiceRegistry::instance();
    // The option wins over the configured address; the string is copied by value into the probe
    // and API client rows, so it outlives this coroutine.
    const QString baseUrl = options.apiBaseUrl.value_or(ApiConfig::baseUrl());

    // The probe checks the same base address the API client talks to.
    registry.registerLazySingleton<ServerReachabilityProbe>(
        [baseUrl] { return std::make_shared<ServerReachabilityProbe>(baseUrl); });
    // The options are copied into the lambda, since the lambda runs after this coroutine's options
    // parameter is gone.
    registry.registerLazySingleton<ConnectivityService>(
        [&registry, status = options.networkStatus, check = options.reachabilityCheck] {
            // Without an injected source the real Qt network status is used.
            auto source = status ? status : std::make_shared<QtNetworkStatusSource>();
            // An injected check replaces the server probe entirely; only without one does this row
            // ask the registry for the probe.
            if (check) {
                return std::make_shared<ConnectivityService>(source, check);
            }
            return std::make_shared<ConnectivityService>(source,
                                                         registry.get<ServerReachabilityProbe>());
        });
    registry.registerLazySingleton<WindowService>([] { return std::make_shared<WindowService>(); });
    // The registry reference is to ServiceRegistry::instance(), not a local, so the capture stays
    // valid after this coroutine returns.
    registry.registerLazySingleton<CurrentSessionService>([&registry] {
        auto session = std::make_shared<CurrentSessionService>();
        // Reading positions saved before they were kept per user go to whoever signs in next.
        QObject::connect(session.get(), &CurrentSessionService::changed, session.get(),
                         [&registry, current = session.get()] {
                             // A change to signed out has no user to move positions to.
                             if (!current->currentAccount()) {
                                 return;
                             }
                             // Runs on every change that leaves an account signed in and is not
                             // awaited; errors are left to fireAndForget under the given tag.
                             fireAndForget(ReadingPositionKeys::migrateLegacy(
                                               registry.get<LocalStorageService>(),
                                               current->currentAccount()->id),
                                           QStringLiteral("READER/positions"),
                                           QStringLiteral("moving saved reading positions"));
                         });
        return session;
    });
    // An injected source, if any, is returned as the singleton itself rather than wrapped.
    registry.registerLazySingleton<ReducedMotionSource>([source = options.reducedMotion] {
        return source ? source : std::make_shared<SystemReducedMotionSource>();
    });
    registry.registerLazySingleton<AppInfoService>([version = options.installedVersion] {
        // A fixed version is for callers that must not depend on the installed package; otherwise
        // the service reads its own.
        return version ? std::make_shared<AppInfoService>(*version)
                       : std::make_shared<AppInfoService>();
    });
    registry.registerLazySingleton<ExternalLauncherService>([open = options.openExternalUrl] {
        // The opener is passed as given, which may be empty when none was injected.
        return std::make_shared<ExternalLauncherService>(open);
    });

    // The only real wait in this coroutine; an injected opener replaces the SQLite store, for
    // instance with an in-memory one.
    auto openStore = options.openLocalStorage ? options.openLocalStorage()
                                              : SqliteLocalStorageService::createDefault();
    // Opening the store may not complete at once; registration of the rows below waits until it
    // has, and the store is then added as an object that already exists rather than as a lazy row.
    std::shared_ptr<LocalStorageService> storage = co_await std::move(openStore);
    registry.registerSingleton<LocalStorageService>(storage);

    // Locale and theme choices are both read from local storage; AppStartup::run reads ThemeCubit
    // right after this coroutine finishes, to paint the first frame in the chosen theme.
    registry.registerLazySingleton<LocalePreferenceRepository>([&registry] {
        return std::make_shared<LocalePreferenceRepositoryImpl>(
            registry.get<LocalStorageService>());
    });
    registry.registerLazySingleton<LocaleCubit>([&registry] {
        return std::make_shared<LocaleCubit>(registry.get<LocalePreferenceRepository>());
    });
    registry.registerLazySingleton<ThemePreferenceRepository>([&registry] {
        return std::make_shared<ThemePreferenceRepositoryImpl>(registry.get<LocalStorageService>());
    });
    registry.registerLazySingleton<ThemeCubit>([&registry] {
        return std::make_shared<ThemeCubit>(registry.get<ThemePreferenceRepository>());
    });

    // Two HttpClient rows told apart by name; the unnamed HttpClient further down is the
    // authenticated API client, and a plain get<HttpClient>() returns that one.
    registry.registerLazySingleton<HttpClient>([] { return HttpClients::raw(); },
                                               QStringLiteral("rawHttp"));
    registry.registerLazySingleton<HttpClient>([] { return HttpClients::bookDownload(); },
                                               QStringLiteral("bookDownloadHttp"));
    // Book files are fetched with the client named for downloads and kept through local storage.
    registry.registerLazySingleton<BookAssetDownloadService>([&registry] {
        return std::make_shared<BookAssetDownloadService>(
            registry.get<HttpClient>(QStringLiteral("bookDownloadHttp")),
            registry.get<LocalStorageService>());
    });
    // Covers are fetched without the API client's authentication interceptor.
    registry.registerLazySingleton<CoverCacheService>([&registry] {
        return std::make_shared<CoverCacheService>(
            registry.get<HttpClient>(QStringLiteral("rawHttp")));
    });

    registry.registerLazySingleton<SecureTokenStorage>(
        [secureStorage = options.secureStorage]() -> std::shared_ptr<SecureTokenStorage> {
            // One entry of the Windows Credential Manager holds at most 2,560 bytes; longer
            // values (the offline credentials of several accounts) are split into parts.
            std::shared_ptr<SecureTokenStorage> store = secureStorage;
            // Without an injected store the system keychain is used.
            if (!store) {
                store = std::make_shared<KeychainSecureTokenStorage>();
            }
            // The chunking wrapper is applied to an injected store too, so tests see the split
            // parts the real one would.
            return std::make_shared<ChunkedSecureTokenStorage>(std::move(store));
        });

    registry.registerLazySingleton<AuthLocalDatasource>([&registry] {
        // The clock decides when a saved session counts as expired.
        return std::make_shared<AuthLocalDatasource>(registry.get<LocalStorageService>(),
                                                     registry.get<SecureTokenStorage>(),
                                                     SessionLifetime::systemClock());
    });

    // Both functions are resolved at call time, so the client can exist before the session
    // objects do.
    registry.registerLazySingleton<HttpClient>([&registry, baseUrl] {
        // The interceptor reads the token on each request and reports a refused one to the expiry
        // coordinator, which is built only at that moment.
        auto interceptor = std::make_shared<AuthInterceptor>(
            [&registry] { return registry.get<AuthLocalDatasource>()->token(); },
            [&registry] { registry.get<SessionExpiryCoordinator>()->handleUnauthorized(); });
        // Bound to the same base address as the reachability probe.
        return HttpClients::api(baseUrl, interceptor);
    });
    registry.registerLazySingleton<ApiConsumer>(
        [&registry] { return std::make_shared<HttpApiConsumer>(registry.get<HttpClient>()); });
    registry.registerLazySingleton<AuthRemoteDatasource>([&registry] {
        return std::make_shared<AuthRemoteDatasource>(registry.get<ApiConsumer>());
    });
    registry.registerLazySingleton<OfflineCredentialStore>([&registry] {
        // Shares the chunked secure storage with AuthLocalDatasource.
        return std::make_shared<OfflineCredentialStore>(registry.get<SecureTokenStorage>(), true,
                                                        SessionLifetime::systemClock());
    });
    registry.registerLazySingleton<AuthRepository>([&registry] {
        return std::make_shared<AuthRepositoryImpl>(registry.get<AuthRemoteDatasource>(),
                                                    registry.get<AuthLocalDatasource>(),
                                                    registry.get<OfflineCredentialStore>());
    });
    // The coordinator gets the clean-up hooks, so expiry also pauses downloads and empties the
    // library's book list.
    registry.registerLazySingleton<SessionExpiryCoordinator>([&registry] {
        return std::make_shared<SessionExpiryCoordinator>(
            registry.get<AuthLocalDatasource>(), registry.get<CurrentSessionService>(),
            registry.get<LocalStorageService>(), sessionCleanupHooks(registry));
    });
    registry.registerLazySingleton<SessionExpiryWatcher>([&registry] {
        // The watcher reads the session's stored lifetime and hands expiry to the coordinator;
        // AppStartup starts it after the restore attempt.
        return std::make_shared<SessionExpiryWatcher>(registry.get<AuthLocalDatasource>(),
                                                      registry.get<SessionExpiryCoordinator>());
    });
    registry.registerLazySingleton<OfflineAuthRepository>([&registry] {
        return std::make_shared<OfflineAuthRepositoryImpl>(
            registry.get<OfflineCredentialStore>(), registry.get<AuthLocalDatasource>(),
            std::dynamic_pointer_cast<AuthRepositoryImpl>(registry.get<AuthRepository>()));
    });
    registry.registerLazySingleton<OfflineSessionReauthenticator>([&registry] {
        // ReauthenticateUseCase is registered a few rows below; this works because the lookup
        // happens when the reauthenticator is first built, not here.
        return std::make_shared<OfflineSessionReauthenticator>(
            registry.get<ReauthenticateUseCase>(), registry.get<ConnectivityService>(),
            registry.get<CurrentSessionService>(), registry.get<SessionExpiryCoordinator>());
    });
    registry.registerLazySingleton<LoginUseCase>(
        [&registry] { return std::make_shared<LoginUseCase>(registry.get<AuthRepository>()); });
    registry.registerLazySingleton<VerifySignupOtpUseCase>([&registry] {
        return std::make_shared<VerifySignupOtpUseCase>(registry.get<AuthRepository>());
    });
    registry.registerLazySingleton<ResendSignupOtpUseCase>([&registry] {
        return std::make_shared<ResendSignupOtpUseCase>(registry.get<AuthRepository>());
    });
    registry.registerLazySingleton<RestoreSessionUseCase>([&registry] {
        return std::make_shared<RestoreSessionUseCase>(registry.get<AuthRepository>());
    });
    registry.registerLazySingleton<OfflineLoginUseCase>([&registry] {
        return std::make_shared<OfflineLoginUseCase>(registry.get<OfflineAuthRepository>());
    });
    registry.registerLazySingleton<ReauthenticateUseCase>([&registry] {
        return std::make_shared<ReauthenticateUseCase>(registry.get<OfflineAuthRepository>());
    });
    // Sign-out runs the same clean-up as expiry.
    registry.registerLazySingleton<LogoutUseCase>([&registry] {
        // The store is fetched once and captured by value in the clean-up function, while new
        // hooks are made each time the clean-up runs.
        auto store = registry.get<LocalStorageService>();
        return std::make_shared<LogoutUseCase>(
            registry.get<AuthRepository>(), registry.get<CurrentSessionService>(), store,
            [store, &registry] {
                // The same hooks as expiry, so sign-out and expiry leave the same state behind.
                return clearNonNamespacedSessionState(store, sessionCleanupHooks(registry));
            });
    });
    // One per sign-in screen, closed by it.
    registry.registerFactory<LoginCubit>([&registry] {
        // Each sign-in screen gets a new cubit over the shared use cases and session.
        return std::make_unique<LoginCubit>(
            registry.get<LoginUseCase>(), registry.get<RestoreSessionUseCase>(),
            registry.get<ConnectivityService>(), registry.get<CurrentSessionService>(),
            registry.get<VerifySignupOtpUseCase>(), registry.get<ResendSignupOtpUseCase>(),
            registry.get<OfflineLoginUseCase>());
    });
    // After the sign-in rows, which the account flows build on, and before the profile rows, which
    // use the account flows' location lists.
    registerAccountFlows(registry);
    registerProfile(registry);

    registry.registerLazySingleton<HomeRepository>([&registry] {
        // Depends on library use cases registered further down; the lookups only happen when the
        // home repository is first built.
        return std::make_shared<HomeRepositoryImpl>(
            registry.get<CurrentSessionService>(), registry.get<GetLibraryBooksUseCase>(),
            registry.get<GetCachedLibraryBooksUseCase>(), registry.get<BookAssetDownloadService>());
    });
    registry.registerLazySingleton<GetHomeOverviewUseCase>([&registry] {
        return std::make_shared<GetHomeOverviewUseCase>(registry.get<HomeRepository>());
    });
    registry.registerLazySingleton<RebuildHomeOverviewUseCase>([&registry] {
        return std::make_shared<RebuildHomeOverviewUseCase>(registry.get<HomeRepository>());
    });
    // One per home screen, closed by it.
    registry.registerFactory<HomeCubit>([&registry] {
        // Each home screen gets its own cubit, but the download and overview use cases behind it
        // are shared.
        return std::make_unique<HomeCubit>(
            registry.get<ConnectivityService>(),
            HomeCubit::UseCases{
                registry.get<DownloadBookUseCase>(), registry.get<GetActiveDownloadsUseCase>(),
                registry.get<GetHomeOverviewUseCase>(), registry.get<RebuildHomeOverviewUseCase>(),
                registry.get<WatchDownloadsUseCase>()});
    });

    registry.registerLazySingleton<LibraryCacheDatasource>([&registry] {
        return std::make_shared<LibraryCacheDatasource>(registry.get<LocalStorageService>());
    });
    registry.registerLazySingleton<LibraryRemoteDatasource>([&registry] {
        // Uses the authenticated API consumer, so library requests carry the session token.
        return std::make_shared<LibraryRemoteDatasource>(registry.get<ApiConsumer>());
    });
    registry.registerLazySingleton<BookVersionUpdateCoordinator>([&registry] {
        // The coordinator drives version updates through the download service; the
        // BookVersionEvents row hands out this same object.
        return std::make_shared<BookVersionUpdateCoordinator>(
            registry.get<BookAssetDownloadService>());
    });
    // The notice over every screen follows the coordinator's events without knowing the library.
    registry.registerLazySingleton<BookVersionEvents>(
        [&registry] { return registry.get<BookVersionUpdateCoordinator>(); });
    // One book list shared by the library repository, the reader lookup and session clean-up.
    registry.registerLazySingleton<LibraryBookStore>(
        [] { return std::make_shared<LibraryBookStore>(); });
    registry.registerLazySingleton<LibraryRepository>([&registry] {
        // Built from the remote and cached sources, downloads, session, version coordinator and
        // shared book store.
        return std::make_shared<LibraryRepositoryImpl>(
            registry.get<LibraryRemoteDatasource>(), registry.get<LibraryCacheDatasource>(),
            registry.get<BookAssetDownloadService>(), registry.get<CurrentSessionService>(),
            registry.get<BookVersionUpdateCoordinator>(), registry.get<LibraryBookStore>());
    });
    // Every library use case below wraps the same library repository.
    registry.registerLazySingleton<GetLibraryBooksUseCase>([&registry] {
        return std::make_shared<GetLibraryBooksUseCase>(registry.get<LibraryRepository>());
    });
    registry.registerLazySingleton<GetCachedLibraryBooksUseCase>([&registry] {
        return std::make_shared<GetCachedLibraryBooksUseCase>(registry.get<LibraryRepository>());
    });
    registry.registerLazySingleton<GetLastSyncedAtUseCase>([&registry] {
        return std::make_shared<GetLastSyncedAtUseCase>(registry.get<LibraryRepository>());
    });
    registry.registerLazySingleton<DownloadBookUseCase>([&registry] {
        return std::make_shared<DownloadBookUseCase>(registry.get<LibraryRepository>());
    });
    registry.registerLazySingleton<WatchDownloadsUseCase>([&registry] {
        return std::make_shared<WatchDownloadsUseCase>(registry.get<LibraryRepository>());
    });
    registry.registerLazySingleton<GetActiveDownloadsUseCase>([&registry] {
        return std::make_shared<GetActiveDownloadsUseCase>(registry.get<LibraryRepository>());
    });
    registry.registerLazySingleton<RemoveDownloadUseCase>([&registry] {
        return std::make_shared<RemoveDownloadUseCase>(registry.get<LibraryRepository>());
    });
    registry.registerLazySingleton<RedeemAccessCodeUseCase>([&registry] {
        return std::make_shared<RedeemAccessCodeUseCase>(registry.get<LibraryRepository>());
    });
    registry.registerFactory<LibraryCubit>([&registry] {
        // Each library screen gets its own cubit over the shared use cases.
        return std::make_unique<LibraryCubit>(
            registry.get<ConnectivityService>(),
            LibraryCubit::UseCases{
                registry.get<DownloadBookUseCase>(), registry.get<GetActiveDownloadsUseCase>(),
                registry.get<GetCachedLibraryBooksUseCase>(),
                registry.get<GetLastSyncedAtUseCase>(), registry.get<GetLibraryBooksUseCase>(),
                registry.get<RemoveDownloadUseCase>(), registry.get<WatchDownloadsUseCase>()});
    });
    registry.registerFactory<AccessCodeCubit>([&registry] {
        // Each access-code screen gets its own cubit.
        return std::make_unique<AccessCodeCubit>(registry.get<RedeemAccessCodeUseCase>());
    });

    // The reader finds its book in the library's book list and puts reading progress back there.
    registry.registerLazySingleton<ReaderBookLookup>([&registry] {
        // The reader's lookup wraps the library's own book store rather than a copy of it.
        return std::make_shared<LibraryReaderBookLookup>(registry.get<LibraryBookStore>());
    });
    registry.registerLazySingleton<ReaderRepository>([&registry] {
        // Reads book files through the download service and positions through local storage, per
        // current user.
        return std::make_shared<ReaderRepositoryImpl>(
            registry.get<BookAssetDownloadService>(), registry.get<CurrentSessionService>(),
            registry.get<LocalStorageService>(), registry.get<ReaderBookLookup>());
    });
    registry.registerLazySingleton<GetBookContentUseCase>([&registry] {
        // Connectivity is passed in so content loading can tell whether the network is available.
        return std::make_shared<GetBookContentUseCase>(registry.get<ReaderRepository>(),
                                                       registry.get<ConnectivityService>());
    });
    registry.registerFactory<ReaderWebViewController>(
        [] { return std::make_unique<WebEngineReaderWebViewController>(); });
    registry.registerFactory<ReaderCubit>([&registry] {
        // The last argument is a factory the cubit can call for each web view controller it needs.
        return std::make_unique<ReaderCubit>(
            registry.get<GetBookContentUseCase>(), registry.get<ReaderRepository>(),
            registry.get<ConnectivityService>(), registry.get<WindowService>(), [&registry] {
                // Deleted on the event loop: the last reference may go inside its own signal.
                return std::shared_ptr<ReaderWebViewController>(
                    registry.create<ReaderWebViewController>().release(),
                    [](ReaderWebViewController* controller) { controller->deleteLater(); });
            });
    });

    registry.registerLazySingleton<SettingsRemoteDatasource>([&registry] {
        // Settings are fetched through the authenticated API consumer.
        return std::make_shared<SettingsRemoteDatasource>(registry.get<ApiConsumer>());
    });
    registry.registerLazySingleton<AppUpdateRepository>([&registry] {
        // Compares the server's settings with the installed version from AppInfoService.
        return std::make_shared<AppUpdateRepositoryImpl>(registry.get<SettingsRemoteDatasource>(),
                                                         registry.get<AppInfoService>());
    });
    registry.registerLazySingleton<CheckForUpdateUseCase>([&registry] {
        return std::make_shared<CheckForUpdateUseCase>(registry.get<AppUpdateRepository>());
    });
    // One for the application root, which starts its check at once.
    registry.registerFactory<AppUpdateCubit>([&registry] {
        // The launcher opens the download link outside the program.
        return std::make_unique<AppUpdateCubit>(registry.get<CheckForUpdateUseCase>(),
                                                registry.get<ExternalLauncherService>());
    });
}
