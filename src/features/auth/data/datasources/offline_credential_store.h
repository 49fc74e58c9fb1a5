#pragma once

#include "core/utils/async_serial_lock.h"
#include "core/utils/session_lifetime.h"
#include "features/auth/data/models/offline_credential_model.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class SecureTokenStorage;

// Saved credentials for offline sign-in, one entry per account, kept only in the OS-protected
// secret store as one JSON array. An entry is valid for three calendar months from the first
// time its account was saved on this device. The store never throws to its callers: unreadable
// contents read as no entries, and a failed change is logged and reported as false.
//
// Changes (save, remove, update) take turns, each reading and writing the whole list. A change
// never writes when the store itself failed to read: that would drop every other account's
// entry. Contents that are not a readable list may be replaced.
class OfflineCredentialStore {
public:
    static inline const QString storageKey = QStringLiteral("auth_offline_credentials");

    // When `enabled` is false nothing is saved and nothing is found.
    OfflineCredentialStore(std::shared_ptr<SecureTokenStorage> secretStore, bool enabled = true,
                           LocalClock clock = SessionLifetime::systemClock());

    // Replaces this account's entry, keeping its first sign-in time; purges expired entries and
    // takes this account's identifiers away from any other entry. True when it was stored; false
    // (logged) for an account without an id or when the store failed.
    QCoro::Task<bool> save(QString login, QString password, UserAccountModel account);
    // Identifiers match after trimming, in any letter case.
    QCoro::Task<std::optional<OfflineCredentialModel>> findByIdentifier(QString login);
    QCoro::Task<std::optional<OfflineCredentialModel>> findByUserId(QString userId);
    // Deletes every entry of the account, valid or expired; other accounts keep theirs.
    QCoro::Task<bool> remove(QString userId);
    // After the password, e-mail or user name changed on the server: the account's entry gets
    // the new record (its e-mail and user name become its identifiers in place of the old ones)
    // and, when given, the new password, so the old password stops working offline. Nothing
    // happens when the account has no entry.
    QCoro::Task<bool> updateAccount(QString userId, std::optional<QString> newPassword,
                                    UserAccountModel account);
    // After a password reset, where only the identifier is known: the entry that identifier
    // finds is deleted, valid or expired.
    QCoro::Task<bool> removeByIdentifier(QString login);
    QCoro::Task<bool> hasAny();

    [[nodiscard]] bool isEnabled() const { return m_enabled; }

    // Compares in time that depends only on the lengths, never on where the texts differ.
    [[nodiscard]] static bool passwordsMatch(const QString& typed, const QString& stored);

private:
    struct StoredList {
        QList<OfflineCredentialModel> entries;
        // The store itself failed: nothing may be written back.
        bool storeFailed = false;
    };
    using Change = std::function<void(QList<OfflineCredentialModel>&, const QDateTime& now)>;

    QCoro::Task<StoredList> readStored();
    QCoro::Task<QList<OfflineCredentialModel>> readAll();
    QCoro::Task<QList<OfflineCredentialModel>> readValid();
    QCoro::Task<bool> writeAll(QList<OfflineCredentialModel> list);
    // Reads the list, applies the change and writes it back when it differs, under the lock.
    QCoro::Task<bool> change(QString what, Change apply);

    std::shared_ptr<SecureTokenStorage> m_secretStore;
    bool m_enabled;
    LocalClock m_clock;
    AsyncSerialLock m_changes;
};
