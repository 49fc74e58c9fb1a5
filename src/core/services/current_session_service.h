#pragma once

#include "core/entities/user_account_entity.h"

#include <QObject>

#include <optional>

// The signed-in account held in memory, and whether the last session ended by expiry.
// Listeners (the router, the expiry gate) follow `changed`.
class CurrentSessionService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const std::optional<UserAccountEntity>& currentAccount() const {
        return m_account;
    }
    [[nodiscard]] bool hasAccount() const { return m_account.has_value(); }
    [[nodiscard]] bool sessionExpired() const { return m_expired; }

    // Notifies only when the account really changes.
    void setCurrentAccount(std::optional<UserAccountEntity> account);
    void expire();
    void clear();
    // Clears the flag without notifying: the notice has been shown.
    void acknowledgeExpiry() { m_expired = false; }

Q_SIGNALS:
    void changed();

private:
    std::optional<UserAccountEntity> m_account;
    bool m_expired = false;
};
