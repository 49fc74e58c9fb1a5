#pragma once

#include "features/auth/domain/repositories/auth_repository.h"

#include <memory>

// The remembered session of an earlier run, if it is still within its lifetime.
class RestoreSessionUseCase {
public:
    explicit RestoreSessionUseCase(std::shared_ptr<AuthRepository> repository)
        : m_repository(std::move(repository)) {}

    QCoro::Task<std::optional<UserAccountEntity>> call() { return m_repository->restoreSession(); }
    // The last call found a remembered session and discarded it as expired.
    [[nodiscard]] bool lastRestoreWasExpired() const {
        return m_repository->lastRestoreWasExpired();
    }

private:
    std::shared_ptr<AuthRepository> m_repository;
};
