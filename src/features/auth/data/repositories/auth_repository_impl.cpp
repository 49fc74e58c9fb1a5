#include "features/auth/data/repositories/auth_repository_impl.h"

#include "core/utils/app_logger.h"
#include "core/utils/exception_text.h"
#include "features/auth/data/datasources/auth_local_datasource.h"
#include "features/auth/data/datasources/auth_remote_datasource.h"
#include "features/auth/data/datasources/offline_credential_store.h"
#include "features/auth/domain/failures/auth_failure_names.h"
#include "features/auth/domain/failures/auth_failures.h"

namespace {
const QString logTag = QStringLiteral("AUTH/repo");

bool reportsInactiveAccount(const Failure& failure) {
    return failure.statusCode() == 403 &&
           failure.message().toLower().contains(QStringLiteral("inactive"));
}
} // namespace

AuthRepositoryImpl::AuthRepositoryImpl(std::shared_ptr<AuthRemoteDatasource> remote,
                                       std::shared_ptr<AuthLocalDatasource> local,
                                       std::shared_ptr<OfflineCredentialStore> offlineCredentials)
    : m_remote(std::move(remote))
    , m_local(std::move(local))
    , m_offlineCredentials(std::move(offlineCredentials)) {}

std::shared_ptr<const Failure> AuthRepositoryImpl::validateType(const AuthResponseModel& response,
                                                                UserRole expected,
                                                                bool requireType) {
    const std::optional<UserRole> actual = UserRoles::tryParse(response.type);
    if (!actual) {
        return requireType ? std::make_shared<AuthMissingTypeFailure>() : nullptr;
    }
    if (*actual != expected) {
        return std::make_shared<AuthRoleMismatchFailure>(*actual);
    }
    return nullptr;
}

QCoro::Task<ApiResult<UserAccountEntity>>
AuthRepositoryImpl::login(UserRole role, QString login, QString password, bool rememberMe) {
    using Result = ApiResult<UserAccountEntity>;
    // Failures are collected first: the session is cleared outside the handlers, where
    // awaiting is allowed.
    std::shared_ptr<const Failure> failure;
    bool clearSession = false;
    bool sessionStarted = false;
    try {
        auto request = m_remote->login(role, login, password);
        const AuthResponseModel response = co_await std::move(request);
        failure = validateType(response, role, true);
        if (failure) {
            clearSession = true;
        } else {
            // From here a failure must not leave a half-made session behind.
            sessionStarted = true;
            auto save = m_local->saveSession(rememberMe, response.token, response.user);
            co_await std::move(save);
            auto remember = m_offlineCredentials->save(login, password, response.user);
            co_await std::move(remember);
            co_return Result::success(response.user);
        }
    } catch (const Failure& error) {
        if (reportsInactiveAccount(error)) {
            failure = std::make_shared<AccountNeedsVerificationFailure>();
            clearSession = true;
        } else {
            failure = error.clone();
        }
    } catch (...) {
        failure = std::make_shared<Failure>(QString(), FailureKind::unknown);
        clearSession = sessionStarted;
    }

    if (clearSession) {
        try {
            auto clear = m_local->clear();
            co_await std::move(clear);
        } catch (...) {
            AppLogger::w(QStringLiteral("sign-in could not clear the stored session"), logTag);
        }
    }
    co_return Result::failure(*failure);
}

QCoro::Task<> AuthRepositoryImpl::logout() {
    try {
        auto request = m_remote->logout();
        co_await std::move(request);
    } catch (...) {
        // Signing out works without the server.
    }
    try {
        auto clear = m_local->clear();
        co_await std::move(clear);
    } catch (...) {
        AppLogger::w(QStringLiteral("sign-out could not clear the stored session"), logTag);
    }
}

QCoro::Task<std::optional<UserAccountEntity>> AuthRepositoryImpl::restoreSession() {
    auto restore = m_local->restore();
    const std::optional<UserAccountModel> account = co_await std::move(restore);
    if (!account) {
        co_return std::nullopt;
    }
    co_return static_cast<const UserAccountEntity&>(*account);
}

bool AuthRepositoryImpl::lastRestoreWasExpired() const {
    return m_local->lastRestoreWasExpired();
}

namespace {
std::optional<QString> blankToNull(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}
} // namespace

QCoro::Task<ApiResult<UserAccountEntity>>
AuthRepositoryImpl::verifySignupOtp(RegistrationDataEntity data, QString code) {
    using Result = ApiResult<UserAccountEntity>;
    try {
        auto verify = m_remote->verifySignupOtp(data.email, code);
        co_await std::move(verify);
    } catch (...) {
        co_return Result::fromException(std::current_exception());
    }

    // The account is active from here; whatever stops the sign-in sends the user to sign in
    // by hand, without a session left behind.
    std::optional<AuthResponseModel> response;
    try {
        auto login = m_remote->login(data.role, data.email, data.password);
        response = co_await std::move(login);
    } catch (const Failure& error) {
        AppLogger::w(QStringLiteral("verifySignupOtp() post-verify sign-in failed: kind=%1 "
                                    "status=%2 — account is verified, routing to login")
                         .arg(failureKindName(error.kind()),
                              error.statusCode() ? QString::number(*error.statusCode())
                                                 : QStringLiteral("null")),
                     logTag);
    } catch (...) {
    }

    std::shared_ptr<const Failure> failure;
    if (!response) {
        failure = std::make_shared<RegisteredNeedsSignInFailure>();
    } else {
        failure = validateType(*response, data.role, true);
    }
    if (failure) {
        try {
            auto clear = m_local->clear();
            co_await std::move(clear);
        } catch (...) {
            AppLogger::w(QStringLiteral("verification could not clear the stored session"), logTag);
        }
        co_return Result::failure(*failure);
    }

    // The server may leave the place names out; the wizard's choices fill the gaps.
    const UserAccountModel& user = response->user;
    const UserAccountModel account =
        user.copyWith(user.school.isEmpty() ? blankToNull(data.schoolName) : std::nullopt,
                      user.city ? std::nullopt : blankToNull(data.cityName),
                      user.region ? std::nullopt : blankToNull(data.zoneName),
                      user.country ? std::nullopt : blankToNull(data.countryName));
    bool saved = false;
    try {
        auto save = m_local->saveSession(true, response->token, account);
        co_await std::move(save);
        auto remember = m_offlineCredentials->save(data.email, data.password, account);
        co_await std::move(remember);
        saved = true;
    } catch (...) {
        AppLogger::w(QStringLiteral("verifySignupOtp() could not store the new session"), logTag);
    }
    if (!saved) {
        try {
            auto clear = m_local->clear();
            co_await std::move(clear);
        } catch (...) {
        }
        co_return Result::failure(RegisteredNeedsSignInFailure());
    }
    co_return Result::success(account);
}

QCoro::Task<ApiResult<QString>> AuthRepositoryImpl::resendSignupOtp(QString email) {
    try {
        auto request = m_remote->resendSignupOtp(email);
        QString message = co_await std::move(request);
        co_return ApiResult<QString>::success(std::move(message));
    } catch (...) {
        co_return ApiResult<QString>::fromException(std::current_exception());
    }
}

QCoro::Task<ApiResult<UserAccountEntity>>
AuthRepositoryImpl::registerAccount(RegistrationDataEntity data) {
    using Result = ApiResult<UserAccountEntity>;
    try {
        auto request = m_remote->registerAccount(data);
        const AuthResponseModel response = co_await std::move(request);
        if (const auto failure = validateType(response, data.role, false)) {
            AppLogger::w(QStringLiteral("register() rejected by type validation: %1")
                             .arg(authFailureTypeName(*failure)),
                         logTag);
            co_return Result::failure(*failure);
        }
        co_return Result::success(response.user);
    } catch (const Failure& failure) {
        AppLogger::w(QStringLiteral("register() Failure: kind=%1 status=%2 message=\"%3\"")
                         .arg(failureKindName(failure.kind()),
                              failure.statusCode() ? QString::number(*failure.statusCode())
                                                   : QStringLiteral("null"),
                              failure.message()),
                     logTag);
        co_return Result::failure(failure);
    } catch (...) {
        AppLogger::e(QStringLiteral("register() unexpected error (was previously swallowed as a "
                                    "generic message)"),
                     exceptionText(std::current_exception()), QString(), logTag);
        co_return Result::failure(
            Failure(QStringLiteral("Could not complete registration. Please try again."),
                    FailureKind::unknown));
    }
}
