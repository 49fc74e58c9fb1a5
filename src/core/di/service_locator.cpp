#include "core/di/service_locator.h"

#include "core/cubit/locale_cubit.h"
#include "core/cubit/theme_cubit.h"
#include "core/di/service_registry.h"
#include "core/network/api_config.h"
#include "core/network/auth_interceptor.h"
#include "core/network/http_api_consumer.h"
#include "core/network/http_client.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/connectivity/network_status_source.h"
#include "core/services/connectivity/server_reachability_probe.h"
#include "core/services/current_session_service.h"
#include "core/services/storage/keychain_secure_token_storage.h"
#include "core/services/storage/local_storage_service.h"
#include "core/services/storage/sqlite_local_storage_service.h"

QCoro::Task<> setupServiceLocator(ServiceLocatorOptions options) {
    auto& registry = ServiceRegistry::instance();

    registry.registerLazySingleton<ServerReachabilityProbe>(
        [] { return std::make_shared<ServerReachabilityProbe>(ApiConfig::baseUrl()); });
    registry.registerLazySingleton<ConnectivityService>([&registry] {
        return std::make_shared<ConnectivityService>(std::make_shared<QtNetworkStatusSource>(),
                                                     registry.get<ServerReachabilityProbe>());
    });
    registry.registerLazySingleton<CurrentSessionService>(
        [] { return std::make_shared<CurrentSessionService>(); });

    auto openStore = options.openLocalStorage ? options.openLocalStorage()
                                              : SqliteLocalStorageService::createDefault();
    std::shared_ptr<LocalStorageService> storage = co_await std::move(openStore);
    registry.registerSingleton<LocalStorageService>(storage);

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

    registry.registerLazySingleton<HttpClient>([] { return HttpClients::raw(); },
                                               QStringLiteral("rawHttp"));
    registry.registerLazySingleton<HttpClient>([] { return HttpClients::bookDownload(); },
                                               QStringLiteral("bookDownloadHttp"));

    registry.registerLazySingleton<SecureTokenStorage>(
        [] { return std::make_shared<KeychainSecureTokenStorage>(); });

    // Both functions are resolved at call time, so the client can exist before the session
    // objects do. Until accounts keep a token there is none to send.
    registry.registerLazySingleton<HttpClient>([&registry] {
        auto interceptor = std::make_shared<AuthInterceptor>(
            []() -> std::optional<QString> { return std::nullopt; },
            [&registry] {
                auto session = registry.get<CurrentSessionService>();
                if (session->hasAccount()) {
                    session->expire();
                }
            });
        return HttpClients::api(ApiConfig::baseUrl(), interceptor);
    });
    registry.registerLazySingleton<ApiConsumer>(
        [&registry] { return std::make_shared<HttpApiConsumer>(registry.get<HttpClient>()); });
}
