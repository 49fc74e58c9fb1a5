#pragma once

#include "features/auth/domain/repositories/auth_repository.h"

#include <memory>

class AuthLocalDatasource;
class AuthRemoteDatasource;
class OfflineCredentialStore;
struct AuthResponseModel;

class AuthRepositoryImpl : public AuthRepository {
public:
    AuthRepositoryImpl(std::shared_ptr<AuthRemoteDatasource> remote,
                       std::shared_ptr<AuthLocalDatasource> local,
                       std::shared_ptr<OfflineCredentialStore> offlineCredentials);

    // A successful sign-in becomes the current session (stored only with rememberMe) and is
    // always saved for offline sign-in. A rejected account type or an inactive account leaves
    // no session at all; transport failures leave the existing session untouched.
    QCoro::Task<ApiResult<UserAccountEntity>> login(UserRole role, QString login, QString password,
                                                    bool rememberMe) override;
    // The sign-in of a re-authentication: not remembered, and its answer is dropped (a
    // SessionChangedFailure, nothing changed) when the session of `sessionGeneration` has
    // ended meanwhile.
    QCoro::Task<ApiResult<UserAccountEntity>>
    loginForSession(UserRole role, QString login, QString password, quint64 sessionGeneration);
    [[nodiscard]] SignInStorageStatus lastSignInStorage() const override { return m_lastStorage; }
    // Forgets the session here first, then tells the server in the background with the token
    // it had; returns without waiting for the server.
    QCoro::Task<> logout() override;
    QCoro::Task<std::optional<UserAccountEntity>> restoreSession() override;
    [[nodiscard]] bool lastRestoreWasExpired() const override;
    // Any failure of the sign-in after an accepted code ends as RegisteredNeedsSignInFailure.
    QCoro::Task<ApiResult<UserAccountEntity>>
    verifySignupOtp(RegistrationDataEntity data, QString code, bool rememberSession) override;
    QCoro::Task<ApiResult<QString>> resendSignupOtp(QString email) override;
    // An answer naming the other role fails with AuthRoleMismatchFailure; one naming no role
    // passes.
    QCoro::Task<ApiResult<UserAccountEntity>> registerAccount(RegistrationDataEntity data) override;

    // The failure for an account type that is missing (when required) or not `expected`.
    [[nodiscard]] static std::shared_ptr<const Failure>
    validateType(const AuthResponseModel& response, UserRole expected, bool requireType);

private:
    QCoro::Task<ApiResult<UserAccountEntity>> signIn(UserRole role, QString login, QString password,
                                                     bool rememberMe,
                                                     std::optional<quint64> sessionGeneration);

    std::shared_ptr<AuthRemoteDatasource> m_remote;
    std::shared_ptr<AuthLocalDatasource> m_local;
    std::shared_ptr<OfflineCredentialStore> m_offlineCredentials;
    SignInStorageStatus m_lastStorage;
};
