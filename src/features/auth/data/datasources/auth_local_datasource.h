#pragma once

#include "core/entities/user_account_model.h"
#include "core/services/session/stored_session_store.h"
#include "core/utils/session_lifetime.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class LocalStorageService;
class SecureTokenStorage;

// The session of this process: the bearer token that requests carry and the signed-in account.
// With "Remember me" the session is also written to the stores and restored at the next start,
// for three calendar months. The token lives only in the secret store, never in the local one.
class AuthLocalDatasource : public StoredSessionStore {
public:
    static inline const QString accountKey = QStringLiteral("auth_session_account");
    static inline const QString createdAtKey = QStringLiteral("auth_session_created_at");

    AuthLocalDatasource(std::shared_ptr<LocalStorageService> localStore,
                        std::shared_ptr<SecureTokenStorage> secretStore,
                        LocalClock clock = SessionLifetime::systemClock());

    // The in-memory session changes before the first write, so requests issued meanwhile
    // already carry the new token. Writes nothing unless `rememberMe`. When the stores refuse
    // the session it stays for this run only (not persisted, partial writes undone) and the
    // result is false; the failure is logged.
    QCoro::Task<bool> saveSession(bool rememberMe, QString token, UserAccountModel account);
    // Replaces the account; a persisted session also rewrites its stored account.
    QCoro::Task<> cacheUser(UserAccountModel account);
    // The persisted session, if one is stored and still within its lifetime. Damaged or
    // expired sessions are removed from the stores; see lastRestoreWasExpired().
    QCoro::Task<std::optional<UserAccountModel>> restore();
    // Forgets the session in memory first, then removes it from the stores. When the token
    // cannot be deleted, the account record and its date are removed anyway (a token without
    // them is removed at the next restore) and the error is passed on.
    QCoro::Task<> clear() override;
    // A session with an account and no token, kept in memory only.
    void startOfflineSession(UserAccountModel account);

    [[nodiscard]] bool hasSession() const override {
        return m_token.has_value() && !m_token->isEmpty();
    }
    // The account of an offline session; nothing while a token is held.
    [[nodiscard]] std::optional<UserAccountModel> offlineUser() const;
    [[nodiscard]] bool isPersistedSessionStale() const override;
    // For the request interceptor: the in-memory token only, never read from the stores.
    [[nodiscard]] std::optional<QString> token() const { return m_token; }
    [[nodiscard]] const std::optional<UserAccountModel>& account() const { return m_account; }
    [[nodiscard]] bool isPersisted() const { return m_persisted; }
    // The last restore() discarded a stored session as expired or with an unreadable date.
    [[nodiscard]] bool lastRestoreWasExpired() const { return m_lastRestoreWasExpired; }
    // Changes whenever a session begins or ends, so work started for one session (a slow
    // re-authentication) can tell that the session it belonged to is gone.
    [[nodiscard]] quint64 generation() const { return m_generation; }

private:
    [[nodiscard]] std::optional<UserAccountModel> storedAccount() const;

    std::shared_ptr<LocalStorageService> m_localStore;
    std::shared_ptr<SecureTokenStorage> m_secretStore;
    LocalClock m_clock;
    std::optional<QString> m_token;
    std::optional<UserAccountModel> m_account;
    bool m_persisted = false;
    bool m_lastRestoreWasExpired = false;
    quint64 m_generation = 0;
};
