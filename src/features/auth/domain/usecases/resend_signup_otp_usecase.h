#pragma once

#include "features/auth/domain/repositories/auth_repository.h"

#include <memory>

// Mails a new sign-up code to an address; success carries the server's message.
class ResendSignupOtpUseCase {
public:
    explicit ResendSignupOtpUseCase(std::shared_ptr<AuthRepository> repository)
        : m_repository(std::move(repository)) {}

    QCoro::Task<ApiResult<QString>> call(QString email) {
        return m_repository->resendSignupOtp(std::move(email));
    }

private:
    std::shared_ptr<AuthRepository> m_repository;
};
