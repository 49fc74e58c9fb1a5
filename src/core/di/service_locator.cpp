#include "core/di/service_locator.h"

#include "core/cubit/locale_cubit.h"
#include "core/cubit/theme_cubit.h"
#include "core/di/service_registry.h"
#include "core/services/current_session_service.h"
#include "core/services/storage/keychain_secure_token_storage.h"
#include "core/services/storage/local_storage_service.h"
#include "core/services/storage/sqlite_local_storage_service.h"

QCoro::Task<> setupServiceLocator(ServiceLocatorOptions options) {
    auto& registry = ServiceRegistry::instance();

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
        return std::make_shared<ThemePreferenceRepositoryImpl>(
            registry.get<LocalStorageService>());
    });
    registry.registerLazySingleton<ThemeCubit>([&registry] {
        return std::make_shared<ThemeCubit>(registry.get<ThemePreferenceRepository>());
    });

    registry.registerLazySingleton<SecureTokenStorage>(
        [] { return std::make_shared<KeychainSecureTokenStorage>(); });
}
