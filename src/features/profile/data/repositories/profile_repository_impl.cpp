/*
 * Serves the profile from the session's current account and carries out profile edits. An edit
 * sends the params through the remote datasource and merges the answer with what was sent. It then
 * sets the session account and caches it through the auth local datasource. When an offline
 * credential store is present and something changed, it also updates the offline sign-in. Thrown
 * failures become failed results and are logged with their kind, status and field names only.
 */
#include "features/profile/data/repositories/profile_repository_impl.h"

#include "core/entities/user_account_model.h"
#include "core/services/current_session_service.h"
#include "core/utils/app_logger.h"
#include "core/utils/exception_text.h"
#include "features/auth/data/datasources/auth_local_datasource.h"
#include "features/auth/data/datasources/offline_credential_store.h"
#include "features/profile/data/datasources/profile_remote_datasource.h"
#include "features/profile/domain/failures/profile_failure.h"

#include <QStringList>

namespace {

const QString tag = QStringLiteral("PROFILE/repo");

// Joins only the field names of validation errors, for example "email,username", so the error
// messages stay out of the log.
QString fieldKeys(const Failure& failure) {
    QStringList keys;
    for (const FieldError& error : failure.fieldErrors()) {
        keys << error.field;
    }
    return keys.join(QLatin1Char(','));
}

// The failure's status code as text, or "none" when it carries none.
QString statusText(const Failure& failure) {
    return failure.statusCode() ? QString::number(*failure.statusCode()) : QStringLiteral("none");
}

} // namespace

ProfileRepositoryImpl::ProfileRepositoryImpl(
    std::shared_ptr<CurrentSessionService> session, std::shared_ptr<AuthLocalDatasource> local,
    std::shared_ptr<ProfileRemoteDatasource> remote,
    std::shared_ptr<OfflineCredentialStore> offlineCredentials)
    : m_session(std::move(session))
    , m_local(std::move(local))
    , m_remote(std::move(remote))
    , m_offlineCredentials(std::move(offlineCredentials)) {}

ApiResult<ProfileEntity> ProfileRepositoryImpl::getProfile() {
    const auto& account = m_session->currentAccount();
    if (!account) {
        // A stored session without a current account is reported as missing data, distinct from
        // being signed out.
        if (m_local->hasSession()) {
            return ApiResult<ProfileEntity>::failure(ProfileFailure(
                QStringLiteral("Your profile information is currently unavailable. Please sign "
                               "in again."),
                ProfileUnavailableReason::missingData));
        }
        return ApiResult<ProfileEntity>::failure(
            ProfileFailure(QStringLiteral("Please sign in to view your profile."),
                           ProfileUnavailableReason::unauthenticated));
    }
    return ApiResult<ProfileEntity>::success(ProfileEntity::fromAccount(*account));
}

UserAccountEntity ProfileRepositoryImpl::merge(const UserAccountEntity& current,
                                               const EditProfileParams& sent,
                                               const EditProfileResponseModel& answer) {
    UserAccountEntity merged = current;
    // The id falls back only to the current account's id, since the params carry none.
    merged.id = answer.id.value_or(current.id);
    merged.fullName = answer.name.value_or(sent.name);
    merged.username = answer.username.value_or(sent.username);
    merged.email = answer.email.value_or(sent.email);
    // Optional ids fall back to the values sent, so an id that both the answer and the params
    // leave absent ends up absent.
    merged.countryId = answer.countryId ? answer.countryId : sent.countryId;
    merged.cityId = answer.cityId ? answer.cityId : sent.cityId;
    merged.zoneId = answer.zoneId ? answer.zoneId : sent.regionId;
    merged.schoolId = answer.schoolId ? answer.schoolId : sent.schoolId;
    // A place name is kept only while its id is unchanged; for example, a country id going from 12
    // to 15 drops the stored country name.
    merged.country = merged.countryId == current.countryId ? current.country : std::nullopt;
    merged.city = merged.cityId == current.cityId ? current.city : std::nullopt;
    merged.region = merged.zoneId == current.zoneId ? current.region : std::nullopt;
    // The school is cleared to an empty text rather than to an absent value.
    merged.school = merged.schoolId == current.schoolId ? current.school : QString();
    return merged;
}

QCoro::Task<ApiResult<UserAccountEntity>>
ProfileRepositoryImpl::updateProfile(EditProfileParams params) {
    // This is a copy, not a reference, so merge and the comparison below see the account as it was
    // before setCurrentAccount replaces it.
    const auto current = m_session->currentAccount();
    if (!current) {
        AppLogger::w(QStringLiteral("updateProfile() blocked: no active session"), tag);
        co_return ApiResult<UserAccountEntity>::failure(
            ProfileFailure(QStringLiteral("Please sign in to edit your profile."),
                           ProfileUnavailableReason::unauthenticated));
    }
    AppLogger::i(QStringLiteral("updateProfile() started for userId=") + current->id, tag);
    // Everything the call needs is held here: the repository may be released meanwhile.
    auto session = m_session;
    auto local = m_local;
    auto remote = m_remote;
    auto credentials = m_offlineCredentials;
    try {
        // The steps run in order. An exception from any of them skips the remaining steps and is
        // returned as a failure, while steps already finished stay done.
        auto request = remote->editProfile(params);
        const EditProfileResponseModel answer = co_await std::move(request);
        const UserAccountEntity merged = merge(*current, params, answer);
        // The session is updated before the cache write is awaited.
        session->setCurrentAccount(merged);
        auto caching = local->cacheUser(UserAccountModel(merged));
        co_await std::move(caching);
        // The saved offline sign-in follows the account: the new identifiers and name, and the
        // new password, so the old one stops working offline.
        if (credentials && (params.changesPassword() || merged != *current)) {
            auto updating = credentials->updateAccount(
                merged.id, params.changesPassword() ? params.password : std::nullopt,
                UserAccountModel(merged));
            // A false result only logs a warning, and the edit is still reported as a success.
            if (!co_await std::move(updating)) {
                AppLogger::w(QStringLiteral("updateProfile(): offline sign-in not updated"), tag);
            }
        }
        AppLogger::i(QStringLiteral("updateProfile() success for userId=") + merged.id, tag);
        co_return ApiResult<UserAccountEntity>::success(merged);
    } catch (const Failure& failure) {
        AppLogger::w(QStringLiteral("updateProfile() failed: kind=") +
                         failureKindName(failure.kind()) + QStringLiteral(" status=") +
                         statusText(failure) + QStringLiteral(" fields=") + fieldKeys(failure),
                     tag);
        co_return ApiResult<UserAccountEntity>::failure(failure);
    } catch (...) {
        AppLogger::e(QStringLiteral("updateProfile() unexpected error"),
                     exceptionText(std::current_exception()), {}, tag);
        co_return ApiResult<UserAccountEntity>::failure(
            Failure(QStringLiteral("Could not update your profile."), FailureKind::unknown));
    }
}
