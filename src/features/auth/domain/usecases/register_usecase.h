#pragma once

#include "features/auth/domain/repositories/auth_repository.h"

#include <memory>

// Creates a new account from the wizard's data; the server then mails its activation code.
class RegisterUseCase {
public:
    explicit RegisterUseCase(std::shared_ptr<AuthRepository> repository)
        : m_repository(std::move(repository)) {}

    QCoro::Task<ApiResult<UserAccountEntity>> call(RegistrationDataEntity data) {
        return m_repository->registerAccount(std::move(data));
    }

private:
    std::shared_ptr<AuthRepository> m_repository;
};
