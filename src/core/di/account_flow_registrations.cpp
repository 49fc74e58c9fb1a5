/*
 * Registers the sign-up, location and password-reset pieces with the service registry. Data
 * sources, repositories and use cases are shared singletons, while the cubit lambdas build a new
 * unique instance on every call. Each lambda captures the registry by reference and resolves its
 * dependencies only when it runs. So the order of registration inside this function does not
 * matter, but the registry must outlive every lambda. AuthRepository, ApiConsumer,
 * VerifySignupOtpUseCase, ResendSignupOtpUseCase, CurrentSessionService, AuthRemoteDatasource and
 * OfflineCredentialStore are not registered here. They must already be in the registry when these
 * lambdas first run.
 */
#include "core/di/account_flow_registrations.h"

#include "core/di/service_registry.h"
#include "core/network/api_consumer.h"
#include "core/services/current_session_service.h"
#include "features/auth/data/datasources/auth_remote_datasource.h"
#include "features/auth/data/datasources/locations_remote_datasource.h"
#include "features/auth/data/datasources/offline_credential_store.h"
#include "features/auth/data/repositories/locations_repository_impl.h"
#include "features/auth/data/repositories/password_reset_repository_impl.h"
#include "features/auth/domain/usecases/locations_usecases.h"
#include "features/auth/domain/usecases/password_reset_usecases.h"
#include "features/auth/domain/usecases/register_usecase.h"
#include "features/auth/domain/usecases/resend_signup_otp_usecase.h"
#include "features/auth/domain/usecases/verify_signup_otp_usecase.h"
#include "features/auth/presentation/cubit/locations_cubit.h"
#include "features/auth/presentation/cubit/password_reset_cubit.h"
#include "features/auth/presentation/cubit/registration_cubit.h"

void registerAccountFlows(ServiceRegistry& registry) {
    // The location lookups go through the shared ApiConsumer.
    registry.registerLazySingleton<LocationsRemoteDatasource>([&registry] {
        return std::make_shared<LocationsRemoteDatasource>(registry.get<ApiConsumer>());
    });
    // One for the process: its lists are kept until the process ends.
    registry.registerLazySingleton<LocationsRepository>([&registry] {
        return std::make_shared<LocationsRepositoryImpl>(registry.get<LocationsRemoteDatasource>());
    });
    registry.registerLazySingleton<GetCountriesUseCase>([&registry] {
        return std::make_shared<GetCountriesUseCase>(registry.get<LocationsRepository>());
    });
    registry.registerLazySingleton<GetCitiesUseCase>([&registry] {
        return std::make_shared<GetCitiesUseCase>(registry.get<LocationsRepository>());
    });
    registry.registerLazySingleton<GetZonesUseCase>([&registry] {
        return std::make_shared<GetZonesUseCase>(registry.get<LocationsRepository>());
    });
    registry.registerLazySingleton<GetSchoolsUseCase>([&registry] {
        return std::make_shared<GetSchoolsUseCase>(registry.get<LocationsRepository>());
    });
    // A new cubit on each call, holding the four shared use cases: separate screens get separate
    // state but read the same kept lists.
    registry.registerFactory<LocationsCubit>([&registry] {
        return std::make_unique<LocationsCubit>(
            registry.get<GetCountriesUseCase>(), registry.get<GetCitiesUseCase>(),
            registry.get<GetZonesUseCase>(), registry.get<GetSchoolsUseCase>());
    });

    // Built on the registry's AuthRepository rather than on a repository registered in this
    // function.
    registry.registerLazySingleton<RegisterUseCase>(
        [&registry] { return std::make_shared<RegisterUseCase>(registry.get<AuthRepository>()); });
    // A factory with a parameter: the caller passes the UserRole, which becomes the cubit's last
    // argument. The other four arguments are shared registry instances.
    registry.registerFactoryParam<RegistrationCubit, UserRole>([&registry](UserRole role) {
        return std::make_unique<RegistrationCubit>(
            registry.get<RegisterUseCase>(), registry.get<VerifySignupOtpUseCase>(),
            registry.get<ResendSignupOtpUseCase>(), registry.get<CurrentSessionService>(), role);
    });

    // The offline credential store too: a completed reset removes the saved offline sign-in.
    registry.registerLazySingleton<PasswordResetRepository>([&registry] {
        return std::make_shared<PasswordResetRepositoryImpl>(
            registry.get<AuthRemoteDatasource>(), registry.get<OfflineCredentialStore>());
    });
    // All three reset use cases share the one PasswordResetRepository instance.
    registry.registerLazySingleton<RequestPasswordResetUseCase>([&registry] {
        return std::make_shared<RequestPasswordResetUseCase>(
            registry.get<PasswordResetRepository>());
    });
    registry.registerLazySingleton<VerifyPasswordResetOtpUseCase>([&registry] {
        return std::make_shared<VerifyPasswordResetOtpUseCase>(
            registry.get<PasswordResetRepository>());
    });
    registry.registerLazySingleton<SetNewPasswordUseCase>([&registry] {
        return std::make_shared<SetNewPasswordUseCase>(registry.get<PasswordResetRepository>());
    });
    // Each call starts a reset flow with a fresh cubit and its initial state.
    registry.registerFactory<PasswordResetCubit>([&registry] {
        return std::make_unique<PasswordResetCubit>(registry.get<RequestPasswordResetUseCase>(),
                                                    registry.get<VerifyPasswordResetOtpUseCase>(),
                                                    registry.get<SetNewPasswordUseCase>());
    });
}
