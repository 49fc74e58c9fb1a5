/*
 * Declares the store-backed avatar repository, which needs the session service to find the account
 * whose key it reads and writes.
 */
#pragma once

#include "features/profile/domain/repositories/profile_avatar_repository.h"

#include <memory>

class CurrentSessionService;
class LocalStorageService;

// The choice under "tallowmere.profile.avatar." + the signed-in account's id.
class ProfileAvatarRepositoryImpl : public ProfileAvatarRepository {
public:
    // The account id is appended right after the trailing dot, with no other separator.
    static inline const QString keyPrefix = QStringLiteral("tallowmere.profile.avatar.");

    ProfileAvatarRepositoryImpl(std::shared_ptr<LocalStorageService> store,
                                std::shared_ptr<CurrentSessionService> session);

    [[nodiscard]] std::optional<QString> loadSelectedId(UserRole role) const override;
    QCoro::Task<> saveSelectedId(QString id) override;

private:
    std::shared_ptr<LocalStorageService> m_store;
    std::shared_ptr<CurrentSessionService> m_session;
};
