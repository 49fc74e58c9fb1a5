/*
 * Turns the three password-reset requests of AuthRemoteDatasource into ApiResult values. Once the
 * server accepts a new password, it removes the saved offline sign-in for that e-mail, so the old
 * password stops opening the account offline. Each request goes through guarded(), which converts
 * a thrown exception into the failure.
 */
#include "features/auth/data/repositories/password_reset_repository_impl.h"

#include "core/utils/app_logger.h"
#include "features/auth/data/datasources/auth_remote_datasource.h"
#include "features/auth/data/datasources/offline_credential_store.h"

namespace {
// The request's message as success; whatever it throws as the failure.
QCoro::Task<ApiResult<QString>> guarded(QCoro::Task<QString> request) {
    // Any exception becomes the failure, so callers of this repository never see a throw from
    // these requests.
    try {
        QString message = co_await std::move(request);
        co_return ApiResult<QString>::success(std::move(message));
    } catch (...) {
        co_return ApiResult<QString>::fromException(std::current_exception());
    }
}
} // namespace

PasswordResetRepositoryImpl::PasswordResetRepositoryImpl(
    std::shared_ptr<AuthRemoteDatasource> remote,
    std::shared_ptr<OfflineCredentialStore> offlineCredentials)
    : m_remote(std::move(remote))
    , m_offlineCredentials(std::move(offlineCredentials)) {}

QCoro::Task<ApiResult<QString>> PasswordResetRepositoryImpl::requestReset(QString email) {
    auto request = guarded(m_remote->requestPasswordReset(std::move(email)));
    co_return co_await std::move(request);
}

QCoro::Task<ApiResult<QString>> PasswordResetRepositoryImpl::verifyOtp(QString email,
                                                                       QString code) {
    auto request = guarded(m_remote->verifyPasswordResetOtp(std::move(email), std::move(code)));
    co_return co_await std::move(request);
}

QCoro::Task<ApiResult<QString>>
PasswordResetRepositoryImpl::setNewPassword(QString confirmation, QString email, QString password) {
    // Copied before the await, so the removal works with its own reference to the store.
    auto offlineCredentials = m_offlineCredentials;
    // email is copied rather than moved, because the removal below still needs it.
    auto request =
        guarded(m_remote->setNewPassword(std::move(confirmation), email, std::move(password)));
    ApiResult<QString> result = co_await std::move(request);
    // A failed reset leaves the saved offline sign-in in place.
    if (result.isSuccess()) {
        auto forget = forgetOfflineSignIn(offlineCredentials, email);
        co_await std::move(forget);
    }
    co_return result;
}

QCoro::Task<> PasswordResetRepositoryImpl::forgetOfflineSignIn(
    std::shared_ptr<OfflineCredentialStore> offlineCredentials, QString email) {
    // With no store there is nothing saved to forget.
    if (!offlineCredentials) {
        co_return;
    }
    // One read-change-write under the store's lock, so a save racing the reset cannot bring the
    // old password back.
    auto remove = offlineCredentials->removeByIdentifier(std::move(email));
    co_await std::move(remove);
}
