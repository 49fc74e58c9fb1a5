#pragma once

#include "core/utils/session_lifetime.h"
#include "features/auth/data/models/offline_credential_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class SecureTokenStorage;

// Saved credentials for offline sign-in, one entry per account, kept only in the OS-protected
// secret store as one JSON array. An entry is valid for three calendar months from the first
// time its account was saved on this device. The store never throws to its callers: unreadable
// contents read as no entries and a failed write is logged and dropped.
class OfflineCredentialStore {
public:
    static inline const QString storageKey = QStringLiteral("auth_offline_credentials");

    // When `enabled` is false nothing is saved and nothing is found.
    OfflineCredentialStore(std::shared_ptr<SecureTokenStorage> secretStore, bool enabled = true,
                           LocalClock clock = SessionLifetime::systemClock());

    // Replaces this account's entry, keeping its first sign-in time; purges expired entries.
    QCoro::Task<> save(QString login, QString password, UserAccountModel account);
    // Identifiers match after trimming, in any letter case.
    QCoro::Task<std::optional<OfflineCredentialModel>> findByIdentifier(QString login);
    QCoro::Task<std::optional<OfflineCredentialModel>> findByUserId(QString userId);
    // Deletes every entry of the account, valid or expired; other accounts keep theirs.
    QCoro::Task<> remove(QString userId);
    QCoro::Task<bool> hasAny();

    [[nodiscard]] bool isEnabled() const { return m_enabled; }

    // Compares in time that depends only on the lengths, never on where the texts differ.
    [[nodiscard]] static bool passwordsMatch(const QString& typed, const QString& stored);

private:
    QCoro::Task<QList<OfflineCredentialModel>> readAll();
    QCoro::Task<QList<OfflineCredentialModel>> readValid();
    QCoro::Task<> writeAll(QList<OfflineCredentialModel> list);

    std::shared_ptr<SecureTokenStorage> m_secretStore;
    bool m_enabled;
    LocalClock m_clock;
};
