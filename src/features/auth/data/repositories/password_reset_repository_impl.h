#pragma once

#include "features/auth/domain/repositories/password_reset_repository.h"

#include <functional>
#include <memory>

class AuthRemoteDatasource;
class OfflineCredentialStore;

class PasswordResetRepositoryImpl : public PasswordResetRepository {
public:
    PasswordResetRepositoryImpl(std::shared_ptr<AuthRemoteDatasource> remote,
                                std::shared_ptr<OfflineCredentialStore> offlineCredentials);

    QCoro::Task<ApiResult<QString>> requestReset(QString email) override;
    QCoro::Task<ApiResult<QString>> verifyOtp(QString email, QString code) override;
    // After a completed reset the old password must not open the account offline either.
    QCoro::Task<ApiResult<QString>> setNewPassword(QString confirmation, QString email,
                                                   QString password) override;

private:
    // Removes the saved offline sign-in of the account known by this e-mail address, if any.
    static QCoro::Task<>
    forgetOfflineSignIn(std::shared_ptr<OfflineCredentialStore> offlineCredentials, QString email);

    std::shared_ptr<AuthRemoteDatasource> m_remote;
    std::shared_ptr<OfflineCredentialStore> m_offlineCredentials;
};
