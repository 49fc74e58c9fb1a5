/*
 * Keeps each signed-in account's chosen avatar id in the key-value store, one key per account id.
 * Loading returns the stored id only when it is among the given role's options. As a result, an id
 * saved under another role, or an unknown id, reads as no choice.
 */
#include "features/profile/data/repositories/profile_avatar_repository_impl.h"

#include "core/services/current_session_service.h"
#include "core/services/storage/local_storage_service.h"
#include "features/profile/domain/entities/profile_avatar_option.h"

ProfileAvatarRepositoryImpl::ProfileAvatarRepositoryImpl(
    std::shared_ptr<LocalStorageService> store, std::shared_ptr<CurrentSessionService> session)
    : m_store(std::move(store))
    , m_session(std::move(session)) {}

std::optional<QString> ProfileAvatarRepositoryImpl::loadSelectedId(UserRole role) const {
    const auto& account = m_session->currentAccount();
    // With no signed-in account there is no key to read, so there is no choice.
    if (!account) {
        return std::nullopt;
    }
    auto stored = m_store->getString(keyPrefix + account->id);
    if (!stored) {
        return std::nullopt;
    }
    for (const ProfileAvatarOption& option : ProfileAvatarOption::forRole(role)) {
        if (option.id == *stored) {
            return stored;
        }
    }
    return std::nullopt;
}

QCoro::Task<> ProfileAvatarRepositoryImpl::saveSelectedId(QString id) {
    const auto& account = m_session->currentAccount();
    if (!account) {
        // Without a signed-in account the choice is dropped without storing anything.
        co_return;
    }
    auto storing = m_store->setString(keyPrefix + account->id, id);
    // saveSelectedId does not check the id against any role's options; loadSelectedId filters it
    // later.
    co_await std::move(storing);
}
