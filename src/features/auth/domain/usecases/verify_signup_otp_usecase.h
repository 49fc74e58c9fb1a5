#pragma once

#include "features/auth/domain/repositories/auth_repository.h"

#include <memory>

// Activates a new account with its e-mail code and signs it in.
class VerifySignupOtpUseCase {
public:
    explicit VerifySignupOtpUseCase(std::shared_ptr<AuthRepository> repository)
        : m_repository(std::move(repository)) {}

    // The registration wizard keeps the new session; the sign-in screen passes its
    // "Remember me".
    QCoro::Task<ApiResult<UserAccountEntity>> call(RegistrationDataEntity data, QString code,
                                                   bool rememberSession = true) {
        return m_repository->verifySignupOtp(std::move(data), std::move(code), rememberSession);
    }
    [[nodiscard]] SignInStorageStatus lastStorageStatus() const {
        return m_repository->lastSignInStorage();
    }

private:
    std::shared_ptr<AuthRepository> m_repository;
};
