/*
 * Holds the signed-in account and an expiry flag, emitting changed only when one of them moves;
 * expire() sets the flag as it drops the account, clear() leaves the flag alone.
 */
#include "core/services/current_session_service.h"

void CurrentSessionService::setCurrentAccount(std::optional<UserAccountEntity> account) {
    if (account == m_account) {
        return;
    }
    m_account = std::move(account);
    Q_EMIT changed();
}

void CurrentSessionService::expire() {
    if (m_account.has_value() || !m_expired) {
        m_account.reset();
        m_expired = true;
        Q_EMIT changed();
    }
}

void CurrentSessionService::clear() {
    if (m_account.has_value()) {
        m_account.reset();
        Q_EMIT changed();
    }
}
