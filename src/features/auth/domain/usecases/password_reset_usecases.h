/*
 * Holds one use case per reset step, in order: request a code for an address, verify that code,
 * then set the new password. Each owns a shared repository and returns its task unchanged, and
 * success carries the server's message, which can be empty.
 */
#pragma once

#include "features/auth/domain/repositories/password_reset_repository.h"

#include <memory>

// The steps of a password reset, each forwarded unchanged to the repository.

class RequestPasswordResetUseCase {
public:
    explicit RequestPasswordResetUseCase(std::shared_ptr<PasswordResetRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<ApiResult<QString>> call(QString email) {
        return m_repository->requestReset(std::move(email));
    }

private:
    std::shared_ptr<PasswordResetRepository> m_repository;
};

class VerifyPasswordResetOtpUseCase {
public:
    explicit VerifyPasswordResetOtpUseCase(std::shared_ptr<PasswordResetRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<ApiResult<QString>> call(QString email, QString code) {
        return m_repository->verifyOtp(std::move(email), std::move(code));
    }

private:
    std::shared_ptr<PasswordResetRepository> m_repository;
};

class SetNewPasswordUseCase {
public:
    explicit SetNewPasswordUseCase(std::shared_ptr<PasswordResetRepository> repository)
        : m_repository(std::move(repository)) {}
    // The arguments go through in the order the repository takes them: confirmation first, then
    // e-mail, then password.
    QCoro::Task<ApiResult<QString>> call(QString confirmation, QString email, QString password) {
        return m_repository->setNewPassword(std::move(confirmation), std::move(email),
                                            std::move(password));
    }

private:
    std::shared_ptr<PasswordResetRepository> m_repository;
};
