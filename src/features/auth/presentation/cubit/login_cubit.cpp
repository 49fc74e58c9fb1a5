#include "login_cubit.h"

#include "core/services/connectivity/connectivity_service.h"
#include "core/services/current_session_service.h"
#include "features/auth/domain/failures/auth_failures.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/auth/domain/usecases/offline_login_usecase.h"
#include "features/auth/domain/usecases/resend_signup_otp_usecase.h"
#include "features/auth/domain/usecases/restore_session_usecase.h"
#include "features/auth/domain/usecases/verify_signup_otp_usecase.h"

#include <QPointer>

// Every coroutine below keeps a QPointer to the cubit and asks `gone(self)` after each await:
// the screen may have been closed or destroyed meanwhile, and then nothing is published.
namespace {
bool gone(const QPointer<LoginCubit>& self) {
    return self.isNull() || self->isClosed();
}
} // namespace

LoginCubit::LoginCubit(std::shared_ptr<LoginUseCase> login,
                       std::shared_ptr<RestoreSessionUseCase> restoreSession,
                       std::shared_ptr<ConnectivityService> connectivity,
                       std::shared_ptr<CurrentSessionService> session,
                       std::shared_ptr<VerifySignupOtpUseCase> verifySignupOtp,
                       std::shared_ptr<ResendSignupOtpUseCase> resendSignupOtp,
                       std::shared_ptr<OfflineLoginUseCase> offlineLogin, QObject* parent)
    : QObject(parent)
    , m_login(std::move(login))
    , m_restoreSession(std::move(restoreSession))
    , m_connectivity(std::move(connectivity))
    , m_session(std::move(session))
    , m_verifySignupOtp(std::move(verifySignupOtp))
    , m_resendSignupOtp(std::move(resendSignupOtp))
    , m_offlineLogin(std::move(offlineLogin)) {
    checkDeviceStatus();
}

LoginCubit::~LoginCubit() {
    m_closed = true;
}

void LoginCubit::emitState(LoginState state) {
    if (m_closed) {
        return;
    }
    // Published even when equal: a second failure with the same reason passes through loading
    // first, so the screen still sees a change.
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void LoginCubit::succeed(const UserAccountEntity& account) {
    // The router follows the session and may take this screen (and its cubit) away at once.
    QPointer<LoginCubit> self(this);
    const UserAccountEntity signedIn = account;
    m_session->setCurrentAccount(signedIn);
    if (self) {
        emitState(LoginState::success(signedIn));
    }
}

QCoro::Task<> LoginCubit::checkDeviceStatus() {
    QPointer<LoginCubit> self(this);
    auto connectivity = m_connectivity;
    auto restore = m_restoreSession;
    auto offline = m_offlineLogin;
    auto onlineCheck = connectivity->isOnline();
    const bool online = co_await std::move(onlineCheck);
    if (gone(self)) {
        co_return;
    }
    if (!online) {
        auto restoring = restore->call();
        const std::optional<UserAccountEntity> account = co_await std::move(restoring);
        if (gone(self)) {
            co_return;
        }
        if (!account) {
            auto saved = offline->hasSavedCredentials();
            const bool hasSaved = co_await std::move(saved);
            if (gone(self)) {
                co_return;
            }
            if (!hasSaved) {
                emitState(LoginState::offlineNoSession());
            }
        }
    }
    m_deviceCheckDone = true;
}

QCoro::Task<> LoginCubit::login(UserRole role, QString login, QString password, bool rememberMe) {
    QPointer<LoginCubit> self(this);
    auto connectivity = m_connectivity;
    auto loginUseCase = m_login;
    auto resend = m_resendSignupOtp;
    emitState(LoginState::loading());

    auto onlineCheck = connectivity->isOnline();
    const bool online = co_await std::move(onlineCheck);
    if (gone(self)) {
        co_return;
    }
    if (!online) {
        auto offline = loginOffline(login, password, role, nullptr);
        co_await std::move(offline);
        co_return;
    }

    auto attempt = loginUseCase->call(role, login, password, rememberMe);
    const ApiResult<UserAccountEntity> result = co_await std::move(attempt);
    if (gone(self)) {
        co_return;
    }
    if (result.isSuccess()) {
        succeed(result.data());
        co_return;
    }
    const Failure& failure = result.failure();
    if (failure.kind() == FailureKind::network || failure.kind() == FailureKind::server) {
        auto offline = loginOffline(login, password, role, failure.clone());
        co_await std::move(offline);
        co_return;
    }
    if (result.failureAs<AccountNeedsVerificationFailure>()) {
        const QString email = login.trimmed();
        m_pending = PendingVerification{email, password, role};
        auto request = resend->call(email);
        const ApiResult<QString> sent = co_await std::move(request);
        if (gone(self)) {
            co_return;
        }
        emitState(sent.isSuccess() ? LoginState::needsVerification(email, false, true)
                                   : verificationFailed(email, sent.failure()));
        co_return;
    }
    emitState(failureState(failure));
}

QCoro::Task<> LoginCubit::loginOffline(QString login, QString password, UserRole role,
                                       std::shared_ptr<const Failure> onlineFailure) {
    QPointer<LoginCubit> self(this);
    auto offline = m_offlineLogin;
    auto attempt = offline->call(role, login, password);
    const ApiResult<UserAccountEntity> result = co_await std::move(attempt);
    if (gone(self)) {
        co_return;
    }
    if (result.isSuccess()) {
        succeed(result.data());
    } else if (result.failureAs<OfflineCredentialsUnavailableFailure>()) {
        emitState(onlineFailure ? failureState(*onlineFailure)
                                : LoginState::error(AuthErrorReason::offlineNoSavedCredentials));
    } else {
        emitState(failureState(result.failure()));
    }
}

LoginState LoginCubit::failureState(const Failure& failure) {
    if (const auto* mismatch = dynamic_cast<const AuthRoleMismatchFailure*>(&failure)) {
        return LoginState::roleMismatch(mismatch->actualRole());
    }
    if (dynamic_cast<const AuthMissingTypeFailure*>(&failure)) {
        return LoginState::error(AuthErrorReason::missingType);
    }
    switch (failure.kind()) {
    case FailureKind::badRequest:
    case FailureKind::unauthorized:
        return LoginState::error(AuthErrorReason::invalidCredentials);
    case FailureKind::network:
    case FailureKind::server:
    case FailureKind::unknown:
        break;
    }
    return LoginState::error(AuthErrorReason::signInNetwork);
}

std::optional<QString> LoginCubit::safeMessage(const Failure& failure) {
    const bool rejected =
        failure.kind() == FailureKind::badRequest || failure.kind() == FailureKind::unauthorized;
    if (rejected && !failure.message().trimmed().isEmpty()) {
        return failure.message();
    }
    return std::nullopt;
}

// The server's own words for a rejected request, "No internet connection." for anything else.
LoginState LoginCubit::verificationFailed(QString email, const Failure& failure) {
    std::optional<QString> message = safeMessage(failure);
    const std::optional<AuthErrorReason> reason =
        message ? std::nullopt : std::optional(AuthErrorReason::signInNetwork);
    return LoginState::needsVerification(std::move(email), false, false, std::move(message),
                                         reason);
}

QCoro::Task<> LoginCubit::verifyPendingAccount(QString code) {
    if (!m_pending) {
        co_return;
    }
    QPointer<LoginCubit> self(this);
    auto verify = m_verifySignupOtp;
    const PendingVerification pending = *m_pending;
    emitState(LoginState::needsVerification(pending.identifier, true, false));

    RegistrationDataEntity data;
    data.role = pending.role;
    data.email = pending.identifier;
    data.password = pending.password;
    data.confirmPassword = pending.password;
    auto request = verify->call(data, code.trimmed());
    const ApiResult<UserAccountEntity> result = co_await std::move(request);
    if (gone(self)) {
        co_return;
    }
    if (result.isSuccess()) {
        succeed(result.data());
    } else if (result.failureAs<RegisteredNeedsSignInFailure>()) {
        m_pending.reset();
        emitState(LoginState::error(AuthErrorReason::registeredNeedsSignIn));
    } else {
        emitState(verificationFailed(pending.identifier, result.failure()));
    }
}

QCoro::Task<bool> LoginCubit::resendPendingAccountCode() {
    if (!m_pending) {
        co_return false;
    }
    QPointer<LoginCubit> self(this);
    auto resend = m_resendSignupOtp;
    const QString email = m_pending->identifier;
    emitState(LoginState::needsVerification(email, true, false));
    auto request = resend->call(email);
    const ApiResult<QString> result = co_await std::move(request);
    if (gone(self)) {
        co_return false;
    }
    if (result.isSuccess()) {
        emitState(LoginState::needsVerification(email, false, true));
        co_return true;
    }
    emitState(verificationFailed(email, result.failure()));
    co_return false;
}

QCoro::Task<> LoginCubit::useOfflineSession() {
    QPointer<LoginCubit> self(this);
    auto restore = m_restoreSession;
    auto offline = m_offlineLogin;
    auto restoring = restore->call();
    const std::optional<UserAccountEntity> account = co_await std::move(restoring);
    if (gone(self)) {
        co_return;
    }
    if (account) {
        succeed(*account);
        co_return;
    }
    auto saved = offline->hasSavedCredentials();
    const bool hasSaved = co_await std::move(saved);
    if (gone(self)) {
        co_return;
    }
    emitState(hasSaved ? LoginState::offlineEnterCredentials() : LoginState::offlineNoSession());
}

void LoginCubit::resetToForm() {
    m_pending.reset();
    emitState(LoginState::initial());
}

void LoginCubit::signIn(const QString& role, const QString& login, const QString& password,
                        bool rememberMe) {
    this->login(UserRoles::fromName(role), login, password, rememberMe);
}

void LoginCubit::verifyCode(const QString& code) {
    verifyPendingAccount(code);
}

void LoginCubit::requestResend() {
    [](QPointer<LoginCubit> self) -> QCoro::Task<> {
        auto resend = self->resendPendingAccountCode();
        const bool sent = co_await std::move(resend);
        if (!gone(self)) {
            Q_EMIT self->resendAnswered(sent);
        }
    }(QPointer<LoginCubit>(this));
}

void LoginCubit::continueOffline() {
    useOfflineSession();
}
