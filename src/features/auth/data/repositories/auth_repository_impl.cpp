/*
 * Implements the online account operations: sign-in, re-authentication sign-in, sign-out, session
 * restore, sign-up code check and resend, and registration. Each operation asks the remote
 * datasource first. When the server accepts, validateType checks the account type. The session is
 * then written through the local datasource, the typed password goes to the offline credential
 * store, and both storage outcomes are recorded in m_lastStorage. Failures come back as ApiResult
 * values, not exceptions. Paths that reject an account clear the stored session only after the
 * handlers have run.
 */
#include "features/auth/data/repositories/auth_repository_impl.h"

#include "core/utils/app_logger.h"
#include "core/utils/exception_text.h"
#include "core/utils/fire_and_forget.h"
#include "features/auth/data/datasources/auth_local_datasource.h"
#include "features/auth/data/datasources/auth_remote_datasource.h"
#include "features/auth/data/datasources/offline_credential_store.h"
#include "features/auth/domain/failures/auth_failure_names.h"
#include "features/auth/domain/failures/auth_failures.h"

namespace {
// Tag attached to every warning this file logs.
const QString logTag = QStringLiteral("AUTH/repo");

// Only a 403 whose message contains "inactive" in any letter case counts. For example, 403 with
// "Account INACTIVE" matches. A 401 with the same text, or a 403 saying "forbidden", does not, and
// stays an ordinary failure in signIn.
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

// Returns null when the answer is acceptable. An absent or unparsable type fails only when
// requireType is set: sign-in paths pass true, while registerAccount passes false and lets an
// untyped answer through. A parsed type other than expected yields the mismatch failure, which
// carries the actual role.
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
    // Passes no generation, so sessionEnded() stays false on this path and rememberMe decides
    // whether the session is stored.
    auto signingIn = signIn(role, std::move(login), std::move(password), rememberMe, std::nullopt);
    co_return co_await std::move(signingIn);
}

QCoro::Task<ApiResult<UserAccountEntity>>
AuthRepositoryImpl::loginForSession(UserRole role, QString login, QString password,
                                    quint64 sessionGeneration) {
    // Never remembered. The generation makes signIn discard an answer that arrives after that
    // session ended.
    auto signingIn = signIn(role, std::move(login), std::move(password), false, sessionGeneration);
    co_return co_await std::move(signingIn);
}

QCoro::Task<ApiResult<UserAccountEntity>>
AuthRepositoryImpl::signIn(UserRole role, QString login, QString password, bool rememberMe,
                           std::optional<quint64> sessionGeneration) {
    using Result = ApiResult<UserAccountEntity>;
    // Failures are collected first: the session is cleared outside the handlers, where
    // awaiting is allowed.
    std::shared_ptr<const Failure> failure;
    // Set only by rejections that must leave no session at all. Transport and server failures
    // leave it false, so the existing session survives.
    bool clearSession = false;
    // Tells the catch-all whether saving had begun, so that only a throw after this point clears a
    // half-made session.
    bool sessionStarted = false;
    const auto local = m_local;
    // Holds its own copy of the local datasource pointer. It compares the current generation with
    // the one the caller recorded, and is always false when no generation was given.
    const auto sessionEnded = [local, sessionGeneration] {
        return sessionGeneration && local->generation() != *sessionGeneration;
    };
    try {
        auto request = m_remote->login(role, login, password);
        const AuthResponseModel response = co_await std::move(request);
        // Checked before anything is stored, so a stale answer never overwrites the session that
        // replaced it.
        if (sessionEnded()) {
            co_return Result::failure(SessionChangedFailure());
        }
        failure = validateType(response, role, true);
        if (failure) {
            clearSession = true;
        } else {
            // From here a failure must not leave a half-made session behind.
            sessionStarted = true;
            // The two saves return flags that are only recorded, never turned into a failure. A
            // sign-in whose storage failed still succeeds, and callers learn of it through
            // lastSignInStorage(). The offline store gets the identifier and password exactly as
            // passed in.
            auto save = m_local->saveSession(rememberMe, response.token, response.user);
            const bool sessionSaved = co_await std::move(save);
            auto remember = m_offlineCredentials->save(login, password, response.user);
            const bool offlineSaved = co_await std::move(remember);
            m_lastStorage = SignInStorageStatus{sessionSaved, offlineSaved};
            co_return Result::success(response.user);
        }
    } catch (const Failure& error) {
        if (reportsInactiveAccount(error)) {
            const QString email = error.answerText(QStringLiteral("email")).trimmed();
            failure = std::make_shared<AccountNeedsVerificationFailure>(
                email.contains(QLatin1Char('@')) ? email : QString());
            clearSession = true;
        } else {
            // Any other server failure is copied unchanged and leaves the current session alone.
            failure = error.clone();
        }
    } catch (...) {
        // Unknown failure with an empty message. The session is cleared only when the error came
        // after sessionStarted, so a throw from the remote call keeps the earlier session.
        failure = std::make_shared<Failure>(QString(), FailureKind::unknown);
        clearSession = sessionStarted;
    }

    // Checked again after the handlers, so a failure answering an ended session cannot clear the
    // session that replaced it.
    if (sessionEnded()) {
        co_return Result::failure(SessionChangedFailure());
    }
    if (clearSession) {
        // A failed clear is only logged, so the caller still sees the original failure rather than
        // the clearing error.
        try {
            auto clear = m_local->clear();
            co_await std::move(clear);
        } catch (...) {
            AppLogger::w(QStringLiteral("sign-in could not clear the stored session: ") +
                             exceptionText(std::current_exception()),
                         logTag);
        }
    }
    // Every path reaching here has set failure: a rejected type or one of the handlers. The
    // success path returned earlier.
    co_return Result::failure(*failure);
}

QCoro::Task<> AuthRepositoryImpl::logout() {
    // The session is gone here before the server hears of it, so neither a dead network nor a
    // store that fails can leave a session that a later start restores.
    const QString token = m_local->token().value_or(QString());
    try {
        auto clear = m_local->clear();
        co_await std::move(clear);
    } catch (...) {
        AppLogger::w(QStringLiteral("sign-out could not clear the stored session: ") +
                         exceptionText(std::current_exception()),
                     logTag);
    }
    if (token.isEmpty()) {
        // An offline session has nothing to end on the server.
        co_return;
    }
    // Signing out works without the server: its answer, or its silence, changes nothing.
    fireAndForget(
        [](std::shared_ptr<AuthRemoteDatasource> remote, QString sentToken) -> QCoro::Task<> {
            // remote and sentToken arrive as parameters, not captures, so they live in the
            // coroutine frame after the temporary lambda is gone.
            try {
                auto request = remote->logout(std::move(sentToken));
                co_await std::move(request);
            } catch (...) { // NOLINT(bugprone-empty-catch): the server may not answer.
            }
        }(m_remote, token),
        logTag, QStringLiteral("sign-out request"));
}

QCoro::Task<std::optional<UserAccountEntity>> AuthRepositoryImpl::restoreSession() {
    auto restore = m_local->restore();
    const std::optional<UserAccountModel> account = co_await std::move(restore);
    // Nothing restorable gives nullopt. Whether it had expired is read afterwards through
    // lastRestoreWasExpired().
    if (!account) {
        co_return std::nullopt;
    }
    co_return static_cast<const UserAccountEntity&>(*account);
}

// Only forwards the local datasource's flag, so it describes the most recent restore() there.
bool AuthRepositoryImpl::lastRestoreWasExpired() const {
    return m_local->lastRestoreWasExpired();
}

namespace {
// Trims, and turns empty or whitespace-only text into nullopt. For example, "  Lyon " gives
// "Lyon", and "   " gives nullopt, so no wizard value is offered.
std::optional<QString> blankToNull(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}
} // namespace

QCoro::Task<ApiResult<UserAccountEntity>>
AuthRepositoryImpl::verifySignupOtp(RegistrationDataEntity data, QString code,
                                    bool rememberSession) {
    using Result = ApiResult<UserAccountEntity>;
    // A rejected code returns its own failure before any session is touched.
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
        // Signs in with the e-mail and password from the registration data, the same ones later
        // saved for offline use.
        auto login = m_remote->login(data.role, data.email, data.password);
        response = co_await std::move(login);
    } catch (const Failure& error) {
        // Logs only kind and status, never the credentials.
        AppLogger::w(QStringLiteral("verifySignupOtp() post-verify sign-in failed: kind=%1 "
                                    "status=%2 — account is verified, routing to login")
                         .arg(failureKindName(error.kind()),
                              error.statusCode() ? QString::number(*error.statusCode())
                                                 : QStringLiteral("null")),
                     logTag);
    } catch (...) { // NOLINT(bugprone-empty-catch): no answer; signed in by hand below.
    }

    std::shared_ptr<const Failure> failure;
    // No answer at all, from a throw of any kind, becomes RegisteredNeedsSignInFailure. An answer
    // with a missing or wrong type gives that type failure instead. Both paths clear the stored
    // session.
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
    // School is filled when the server's is an empty string. City, region and country are filled
    // when the server left them absent; region takes the zone name. For example, a server city of
    // "Paris" with wizard "Lyon" passes nullopt for the city.
    const UserAccountModel account =
        user.copyWith(user.school.isEmpty() ? blankToNull(data.schoolName) : std::nullopt,
                      user.city ? std::nullopt : blankToNull(data.cityName),
                      user.region ? std::nullopt : blankToNull(data.zoneName),
                      user.country ? std::nullopt : blankToNull(data.countryName));
    // True only when both saves finished without throwing. Their returned flags are recorded but
    // not checked.
    bool saved = false;
    try {
        auto save = m_local->saveSession(rememberSession, response->token, account);
        const bool sessionSaved = co_await std::move(save);
        auto remember = m_offlineCredentials->save(data.email, data.password, account);
        const bool offlineSaved = co_await std::move(remember);
        m_lastStorage = SignInStorageStatus{sessionSaved, offlineSaved};
        saved = true;
    } catch (...) {
        AppLogger::w(QStringLiteral("verifySignupOtp() could not store the new session"), logTag);
    }
    // A throw while storing drops the session and sends the user to sign in by hand, since the
    // account is already active.
    if (!saved) {
        try {
            auto clear = m_local->clear();
            co_await std::move(clear);
        } catch (...) { // NOLINT(bugprone-empty-catch): the sign-in is refused all the same.
        }
        co_return Result::failure(RegisteredNeedsSignInFailure());
    }
    co_return Result::success(account);
}

QCoro::Task<ApiResult<QString>> AuthRepositoryImpl::resendSignupOtp(QString email) {
    // The server's message is the success value; any throw becomes the failure.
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
        // requireType is false, so only an answer naming the other role is refused here.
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
