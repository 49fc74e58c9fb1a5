/*
 * Registers the profile feature with the registry: shared repositories, caches and use cases as
 * lazy singletons, and the screens' cubits as factories that build a fresh object per request.
 * Every lambda captures the registry by reference and looks up its dependencies only when it runs,
 * so each profile object relies on rows added earlier in setupServiceLocator (storage, session,
 * API consumer, auth local data source, offline credential store) and by registerAccountFlows (the
 * locations repository) being in place by the time it is first requested.
 */
#include "core/di/profile_registrations.h"

#include "core/di/service_registry.h"
#include "core/network/api_consumer.h"
#include "core/services/current_session_service.h"
#include "core/services/storage/local_storage_service.h"
#include "features/auth/data/datasources/auth_local_datasource.h"
#include "features/auth/data/datasources/offline_credential_store.h"
#include "features/auth/domain/repositories/locations_repository.h"
#include "features/auth/domain/usecases/logout_usecase.h"
#include "features/profile/data/datasources/local_profile_location_name_cache.h"
#include "features/profile/data/datasources/profile_remote_datasource.h"
#include "features/profile/data/repositories/profile_avatar_repository_impl.h"
#include "features/profile/data/repositories/profile_repository_impl.h"
#include "features/profile/domain/usecases/profile_usecases.h"
#include "features/profile/domain/usecases/resolve_profile_location_usecase.h"
#include "features/profile/presentation/cubit/edit_profile_cubit.h"
#include "features/profile/presentation/cubit/profile_avatar_cubit.h"
#include "features/profile/presentation/cubit/profile_cubit.h"

void registerProfile(ServiceRegistry& registry) {
    // Avatars are kept in local storage and tied to the current session, so the repository can
    // tell whose picture it holds.
    registry.registerLazySingleton<ProfileAvatarRepository>([&registry] {
        return std::make_shared<ProfileAvatarRepositoryImpl>(registry.get<LocalStorageService>(),
                                                             registry.get<CurrentSessionService>());
    });
    // One per profile screen, closed by it.
    registry.registerFactory<ProfileAvatarCubit>([&registry] {
        // Each call makes a new cubit, but all of them share the one avatar repository.
        return std::make_unique<ProfileAvatarCubit>(registry.get<ProfileAvatarRepository>());
    });
    registry.registerLazySingleton<ProfileRemoteDatasource>([&registry] {
        return std::make_shared<ProfileRemoteDatasource>(registry.get<ApiConsumer>());
    });
    // The offline credential store too: a saved offline sign-in follows every edit.
    registry.registerLazySingleton<ProfileRepository>([&registry] {
        return std::make_shared<ProfileRepositoryImpl>(
            registry.get<CurrentSessionService>(), registry.get<AuthLocalDatasource>(),
            registry.get<ProfileRemoteDatasource>(), registry.get<OfflineCredentialStore>());
    });
    registry.registerLazySingleton<GetProfileUseCase>([&registry] {
        return std::make_shared<GetProfileUseCase>(registry.get<ProfileRepository>());
    });
    registry.registerLazySingleton<UpdateProfileUseCase>([&registry] {
        return std::make_shared<UpdateProfileUseCase>(registry.get<ProfileRepository>());
    });
    registry.registerLazySingleton<ProfileLocationNameCache>([&registry] {
        // The interface row is bound to the storage-backed cache, so any code asking for
        // ProfileLocationNameCache gets place names saved in local storage.
        return std::make_shared<LocalProfileLocationNameCache>(registry.get<LocalStorageService>());
    });
    registry.registerLazySingleton<ResolveProfileLocationUseCase>([&registry] {
        // Combines the location lists from the account flow rows with the local name cache.
        return std::make_shared<ResolveProfileLocationUseCase>(
            registry.get<LocationsRepository>(), registry.get<ProfileLocationNameCache>());
    });
    // One per profile screen, closed by it.
    registry.registerFactory<ProfileCubit>([&registry] {
        // LogoutUseCase is registered by setupServiceLocator before registerProfile runs, so
        // sign-out from the profile screen goes through the same clean-up as everywhere else.
        return std::make_unique<ProfileCubit>(
            registry.get<GetProfileUseCase>(), registry.get<ResolveProfileLocationUseCase>(),
            registry.get<LogoutUseCase>(), registry.get<CurrentSessionService>());
    });
    // One per edit screen, for the account signed in as it opens.
    registry.registerFactoryParam<EditProfileCubit, UserAccountEntity>(
        [&registry](const UserAccountEntity& account) {
            // The account comes from whoever creates the cubit, not from the session at build
            // time, so the cubit edits the account the screen was opened for.
            return std::make_unique<EditProfileCubit>(registry.get<UpdateProfileUseCase>(),
                                                      account);
        });
}
