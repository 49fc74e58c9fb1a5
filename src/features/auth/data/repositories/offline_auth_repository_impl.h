#pragma once

#include "features/auth/domain/repositories/auth_repository.h"
#include "features/auth/domain/repositories/offline_auth_repository.h"

#include <memory>

class AuthLocalDatasource;
class AuthRepositoryImpl;
class OfflineCredentialStore;

class OfflineAuthRepositoryImpl : public OfflineAuthRepository {
public:
    // `online` is the online sign-in used to re-authenticate (AuthRepositoryImpl).
    OfflineAuthRepositoryImpl(std::shared_ptr<OfflineCredentialStore> credentials,
                              std::shared_ptr<AuthLocalDatasource> local,
                              std::shared_ptr<AuthRepositoryImpl> online);

    // Starts an offline session (no token, nothing stored). Does not extend the validity of
    // the saved credentials.
    QCoro::Task<ApiResult<UserAccountEntity>> loginOffline(UserRole role, QString login,
                                                           QString password) override;
    // Online sign-in with the saved credentials of the offline account, not remembered.
    // Credentials the server rejects are forgotten; a network failure, a time-out, throttling or
    // a server error keeps them. An answer that arrives after the offline session ended (signed
    // out, or someone else signed in) changes nothing and yields SessionChangedFailure.
    QCoro::Task<ApiResult<UserAccountEntity>> reauthenticate() override;
    [[nodiscard]] bool needsReauthentication() const override;
    QCoro::Task<bool> hasSavedCredentials() override;

private:
    std::shared_ptr<OfflineCredentialStore> m_credentials;
    std::shared_ptr<AuthLocalDatasource> m_local;
    std::shared_ptr<AuthRepositoryImpl> m_online;
};
