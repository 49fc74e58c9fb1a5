/*
 * Signs in offline with credentials held by OfflineCredentialStore, and later takes that offline
 * session back online. loginOffline checks a typed identifier and password against the stored
 * entry and starts a tokenless session through AuthLocalDatasource. reauthenticate takes the
 * offline session's user and finds its entry by user id. It then signs in online through
 * AuthRepositoryImpl::loginForSession, tied to the local session generation. Credentials the
 * server rejects are removed from the store.
 */
#include "features/auth/data/repositories/offline_auth_repository_impl.h"

#include "features/auth/data/datasources/auth_local_datasource.h"
#include "features/auth/data/datasources/offline_credential_store.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/domain/failures/auth_failures.h"

OfflineAuthRepositoryImpl::OfflineAuthRepositoryImpl(
    std::shared_ptr<OfflineCredentialStore> credentials, std::shared_ptr<AuthLocalDatasource> local,
    std::shared_ptr<AuthRepositoryImpl> online)
    : m_credentials(std::move(credentials))
    , m_local(std::move(local))
    , m_online(std::move(online)) {}

QCoro::Task<ApiResult<UserAccountEntity>>
OfflineAuthRepositoryImpl::loginOffline(UserRole role, QString login, QString password) {
    using Result = ApiResult<UserAccountEntity>;
    auto find = m_credentials->findByIdentifier(login);
    const std::optional<OfflineCredentialModel> entry = co_await std::move(find);
    // An unknown identifier gives the unavailable failure, kept distinct from the wrong-password
    // failure below.
    if (!entry) {
        co_return Result::failure(OfflineCredentialsUnavailableFailure());
    }
    if (!OfflineCredentialStore::passwordsMatch(password, entry->password)) {
        co_return Result::failure(Failure(QString(), FailureKind::unauthorized));
    }
    // Checked after the password, so a role mismatch is reported only for correct credentials.
    if (entry->user.role != role) {
        co_return Result::failure(AuthRoleMismatchFailure(entry->user.role));
    }
    m_local->startOfflineSession(entry->user);
    co_return Result::success(entry->user);
}

QCoro::Task<ApiResult<UserAccountEntity>> OfflineAuthRepositoryImpl::reauthenticate() {
    using Result = ApiResult<UserAccountEntity>;
    const std::optional<UserAccountModel> user = m_local->offlineUser();
    // Without an offline user there is nothing to re-authenticate.
    if (!user) {
        co_return Result::failure(OfflineCredentialsUnavailableFailure());
    }
    // The session this attempt belongs to; the sign-in may take long enough for it to end.
    const quint64 generation = m_local->generation();
    auto find = m_credentials->findByUserId(user->id);
    const std::optional<OfflineCredentialModel> entry = co_await std::move(find);
    // The store lookup can also outlast the session, so the generation is checked here as well as
    // inside loginForSession.
    if (m_local->generation() != generation) {
        co_return Result::failure(SessionChangedFailure());
    }
    if (!entry) {
        co_return Result::failure(OfflineCredentialsUnavailableFailure());
    }
    auto login = m_online->loginForSession(user->role, entry->loginIdentifier(), entry->password,
                                           generation);
    Result result = co_await std::move(login);
    // SessionChangedFailure is excluded, so an ended session never deletes credentials. Only a
    // failure that rejectsCredentials accepts removes the entry.
    if (result.isFailure() && !result.failureAs<SessionChangedFailure>() &&
        rejectsCredentials(result.failure())) {
        // The saved password no longer works on the server.
        auto remove = m_credentials->remove(user->id);
        co_await std::move(remove);
    }
    co_return result;
}

bool OfflineAuthRepositoryImpl::needsReauthentication() const {
    // True when the local datasource reports no session yet still holds an account.
    return !m_local->hasSession() && m_local->account().has_value();
}

QCoro::Task<bool> OfflineAuthRepositoryImpl::hasSavedCredentials() {
    auto any = m_credentials->hasAny();
    co_return co_await std::move(any);
}
