#pragma once

#include "features/auth/domain/repositories/offline_auth_repository.h"

#include <memory>

// Turns an offline session into an online one once the server can be reached.
class ReauthenticateUseCase {
public:
    explicit ReauthenticateUseCase(std::shared_ptr<OfflineAuthRepository> repository)
        : m_repository(std::move(repository)) {}

    QCoro::Task<ApiResult<UserAccountEntity>> call() { return m_repository->reauthenticate(); }
    [[nodiscard]] bool isNeeded() const { return m_repository->needsReauthentication(); }

private:
    std::shared_ptr<OfflineAuthRepository> m_repository;
};
