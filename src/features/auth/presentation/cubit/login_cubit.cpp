/*
 * Drives the sign-in screen: online sign-in with a fallback to offline credentials saved on the
 * device, the signup-code step for accounts that still need verification, and resuming an offline
 * session. Each operation publishes LoginState values through emitState and checks the cubit again
 * after every await. QML calls the void entry points, which run the coroutines through
 * fireAndForget. A pending verification (address, password, role, remember-me) lives in m_pending
 * between sign-in and the code steps; it is cleared by resetToForm or by a registeredNeedsSignIn
 * answer. The constructor starts a device status check at once, which may replace the initial form
 * state.
 */
#include "login_cubit.h"

#include "core/services/connectivity/connectivity_service.h"
#include "core/services/current_session_service.h"
#include "features/auth/domain/failures/auth_failures.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/auth/domain/usecases/offline_login_usecase.h"
#include "features/auth/domain/usecases/resend_signup_otp_usecase.h"
#include "features/auth/domain/usecases/restore_session_usecase.h"
#include "features/auth/domain/usecases/verify_signup_otp_usecase.h"

#include "core/utils/app_logger.h"
#include "core/utils/exception_text.h"
#include "core/utils/fire_and_forget.h"

#include <QPointer>

// Every coroutine below keeps a QPointer to the cubit and asks `gone(self)` after each await:
// the screen may have been closed or destroyed meanwhile, and then nothing is published.
namespace {
const QString logTag = QStringLiteral("AUTH/cubit");

// A closed cubit still exists but must publish nothing, so both cases end the coroutine.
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
    // Because this check starts in the constructor, the first state published may come from it.
    // m_deviceCheckDone becomes true only when the check runs to its end without the cubit going
    // away.
    fireAndForget(checkDeviceStatus(), logTag, QStringLiteral("device status check"));
}

// From here on emitState refuses to publish, even before the QObject base clears the QPointers
// held by coroutines still in flight.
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

void LoginCubit::succeed(const UserAccountEntity& account, SignInStorageStatus storage) {
    // The router follows the session and may take this screen (and its cubit) away at once.
    QPointer<LoginCubit> self(this);
    // A copy: the account may belong to what the router takes away.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const UserAccountEntity signedIn = account;
    // Each storage flag that came back false adds a text key for the success state; if neither the
    // session nor the offline credentials were saved, both keys are added, in that order.
    QStringList notices;
    if (!storage.sessionSaved) {
        notices.append(QStringLiteral("loginSessionNotSaved"));
    }
    if (!storage.offlineCredentialsSaved) {
        notices.append(QStringLiteral("loginOfflineNotSaved"));
    }
    // The current account is set first, and this may let the router destroy the cubit, so self is
    // tested before publishing.
    m_session->setCurrentAccount(signedIn);
    if (self) {
        emitState(LoginState::success(signedIn, notices));
    }
}

// The check only looks further when the device is offline. There, a restorable session leaves the
// state alone, and having neither a session nor saved credentials publishes offlineNoSession. When
// online, or offline with saved credentials, it publishes nothing.
QCoro::Task<> LoginCubit::checkDeviceStatus() {
    QPointer<LoginCubit> self(this);
    // The shared pointers are copied into locals so the coroutine frame keeps the services alive
    // even if the cubit dies during an await.
    auto connectivity = m_connectivity;
    auto restore = m_restoreSession;
    auto offline = m_offlineLogin;
    std::optional<LoginState> outcome;
    try {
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
                    outcome = LoginState::offlineNoSession();
                }
            }
        }
    } catch (...) {
        // A locked or missing keyring: the form stays usable and says why nothing was found.
        AppLogger::w(QStringLiteral("device status check failed: ") +
                         exceptionText(std::current_exception()),
                     logTag);
        if (gone(self)) {
            co_return;
        }
        outcome = LoginState::error(AuthErrorReason::secureStorageUnavailable);
    }
    if (outcome) {
        emitState(*outcome);
    }
    m_deviceCheckDone = true;
}

// Publishes loading, then checks connectivity. Offline goes straight to the offline attempt with
// no online failure to fall back on. Online, success stores the account, and a network or server
// failure retries offline while carrying that failure. An account that needs verification starts
// the code step, and any other failure goes through failureState.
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
        // nullptr marks offline as the first choice, so a missing saved credential is reported as
        // offlineNoSavedCredentials.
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
        succeed(result.data(), loginUseCase->lastStorageStatus());
        co_return;
    }
    const Failure& failure = result.failure();
    if (failure.kind() == FailureKind::network || failure.kind() == FailureKind::server) {
        // The failure is cloned into a shared pointer that loginOffline can keep across its own
        // await. If nothing is saved offline, the user then sees this online reason.
        auto offline = loginOffline(login, password, role, failure.clone());
        co_await std::move(offline);
        co_return;
    }
    if (const auto* inactive = result.failureAs<AccountNeedsVerificationFailure>()) {
        // The code goes to the account's e-mail: the one the answer gave, or the identifier
        // when it is an e-mail address; a user name cannot receive it, so the form asks.
        const QString identifier = login.trimmed();
        // Example: with an empty address in the answer, the identifier " someone@host " trims to
        // someone@host and becomes the address; the identifier user_1 leaves it empty, so the form
        // asks for an address.
        QString email = inactive->email().trimmed();
        if (email.isEmpty() && looksLikeEmail(identifier)) {
            email = identifier;
        }
        // The pending verification is kept even without an address, so submitVerificationEmail can
        // supply one later. The password is kept because verification uses it to sign in.
        m_pending = PendingVerification{email, password, role, rememberMe};
        if (email.isEmpty()) {
            emitState(LoginState::emailNeededForCode());
            co_return;
        }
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

// Success signs in without a storage status. OfflineCredentialsUnavailableFailure means nothing is
// saved for this identifier on this device; it is reported as the online failure when there was
// one, and otherwise as offlineNoSavedCredentials. Any other failure goes through failureState.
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

// Specific failure types are checked before kinds, so a role mismatch or a missing type wins
// whatever kind it carries. Rejections (badRequest, unauthorized) read as invalid credentials,
// while network, server and unknown leave the switch and become signInNetwork.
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

// Server text is passed on only for a rejection whose message is not blank. Network, server and
// unknown failures never show their message, and a blank rejection also gives nullopt.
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
    // Exactly one of message and reason is set: with a message there is no reason, and otherwise
    // signInNetwork supplies the text.
    std::optional<QString> message = safeMessage(failure);
    const std::optional<AuthErrorReason> reason =
        message ? std::nullopt : std::optional(AuthErrorReason::signInNetwork);
    return LoginState::needsVerification(std::move(email), false, false, std::move(message),
                                         reason);
}

// Does nothing without a pending verification that has an address, for example after resetToForm
// or before an address was given.
QCoro::Task<> LoginCubit::verifyPendingAccount(QString code) {
    if (!m_pending || m_pending->email.isEmpty()) {
        co_return;
    }
    QPointer<LoginCubit> self(this);
    auto verify = m_verifySignupOtp;
    // A copy, because resetToForm or another code request may change m_pending while this request
    // is out.
    const PendingVerification pending = *m_pending;
    emitState(LoginState::needsVerification(pending.email, true, false));

    RegistrationDataEntity data;
    data.role = pending.role;
    data.email = pending.email;
    data.password = pending.password;
    // The pending sign-in holds one password, so it is also used as the confirmation.
    data.confirmPassword = pending.password;
    // Stored on this device only when "Remember me" was ticked with the sign-in.
    auto request = verify->call(data, code.trimmed(), pending.rememberMe);
    const ApiResult<UserAccountEntity> result = co_await std::move(request);
    if (gone(self)) {
        co_return;
    }
    if (result.isSuccess()) {
        succeed(result.data(), verify->lastStorageStatus());
    } else if (result.failureAs<RegisteredNeedsSignInFailure>()) {
        // The code was accepted but the sign-in that followed failed, so the pending data is
        // dropped and the user starts again from the form.
        m_pending.reset();
        emitState(LoginState::error(AuthErrorReason::registeredNeedsSignIn));
    } else {
        // A wrong code or no answer keeps m_pending, so the user can enter the code again.
        emitState(verificationFailed(pending.email, result.failure()));
    }
}

// Returns whether the code was sent; requestResend passes that result to QML as resendAnswered.
QCoro::Task<bool> LoginCubit::resendPendingAccountCode() {
    if (!m_pending || m_pending->email.isEmpty()) {
        co_return false;
    }
    QPointer<LoginCubit> self(this);
    auto resend = m_resendSignupOtp;
    // The address is copied before the await, because m_pending may change or be cleared
    // meanwhile.
    const QString email = m_pending->email;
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

QCoro::Task<bool> LoginCubit::submitVerificationEmail(QString email) {
    const QString trimmed = email.trimmed();
    // Without a pending verification, or with an address that fails looksLikeEmail, this returns
    // false and publishes nothing.
    if (!m_pending || !looksLikeEmail(trimmed)) {
        co_return false;
    }
    QPointer<LoginCubit> self(this);
    auto resend = m_resendSignupOtp;
    emitState(LoginState::needsVerification(trimmed, true, false));
    auto request = resend->call(trimmed);
    const ApiResult<QString> result = co_await std::move(request);
    // m_pending is checked again, because resetToForm may have cleared it during the request.
    if (gone(self) || !m_pending) {
        co_return false;
    }
    if (result.isSuccess()) {
        // The new address is stored only after the server accepted it, so a rejected address
        // leaves the pending one unchanged.
        m_pending->email = trimmed;
        emitState(LoginState::needsVerification(trimmed, false, true));
        co_return true;
    }
    // Not this account's address, or no answer: the user may correct it and try again.
    const LoginState failed = verificationFailed(trimmed, result.failure());
    emitState(LoginState::emailNeededForCode(failed.message, failed.reason));
    co_return false;
}

// A restorable session signs in at once. Otherwise saved credentials lead to the offline form, and
// none lead to offlineNoSession. An exception from either keyring step ends in
// secureStorageUnavailable.
QCoro::Task<> LoginCubit::useOfflineSession() {
    QPointer<LoginCubit> self(this);
    auto restore = m_restoreSession;
    auto offline = m_offlineLogin;
    std::optional<UserAccountEntity> account;
    bool hasSaved = false;
    try {
        auto restoring = restore->call();
        account = co_await std::move(restoring);
        if (gone(self)) {
            co_return;
        }
        if (!account) {
            auto saved = offline->hasSavedCredentials();
            // Reached only when no session was restored; the gone check after the try also covers
            // this await.
            hasSaved = co_await std::move(saved);
        }
    } catch (...) {
        AppLogger::w(QStringLiteral("continue offline failed: ") +
                         exceptionText(std::current_exception()),
                     logTag);
        if (!gone(self)) {
            emitState(LoginState::error(AuthErrorReason::secureStorageUnavailable));
        }
        co_return;
    }
    if (gone(self)) {
        co_return;
    }
    if (account) {
        succeed(*account);
        co_return;
    }
    emitState(hasSaved ? LoginState::offlineEnterCredentials() : LoginState::offlineNoSession());
}

// Also forgets any pending verification, so verifyCode then does nothing and requestResend answers
// false until a new sign-in needs a code.
void LoginCubit::resetToForm() {
    m_pending.reset();
    emitState(LoginState::initial());
}

void LoginCubit::signIn(const QString& role, const QString& login, const QString& password,
                        bool rememberMe) {
    // The role arrives as a name and is converted by UserRoles::fromName; this->login names the
    // coroutine, which the parameter login would otherwise hide.
    fireAndForget(this->login(UserRoles::fromName(role), login, password, rememberMe), logTag,
                  QStringLiteral("sign-in"));
}

void LoginCubit::verifyCode(const QString& code) {
    fireAndForget(verifyPendingAccount(code), logTag, QStringLiteral("code verification"));
}

void LoginCubit::requestResend() {
    // The lambda takes the QPointer as a parameter rather than a capture, so the pointer is stored
    // in the coroutine frame and outlives this call. resendAnswered is emitted only if the cubit
    // survived.
    fireAndForget(
        [](QPointer<LoginCubit> self) -> QCoro::Task<> {
            auto resend = self->resendPendingAccountCode();
            const bool sent = co_await std::move(resend);
            if (!gone(self)) {
                Q_EMIT self->resendAnswered(sent);
            }
        }(QPointer<LoginCubit>(this)),
        logTag, QStringLiteral("code resend"));
}

void LoginCubit::sendCodeTo(const QString& email) {
    // Same pattern as requestResend; the address is passed by value so the coroutine frame owns
    // its own copy.
    fireAndForget(
        [](QPointer<LoginCubit> self, QString address) -> QCoro::Task<> {
            auto sending = self->submitVerificationEmail(std::move(address));
            const bool sent = co_await std::move(sending);
            if (!gone(self)) {
                Q_EMIT self->resendAnswered(sent);
            }
        }(QPointer<LoginCubit>(this), email),
        logTag, QStringLiteral("code request"));
}

void LoginCubit::continueOffline() {
    fireAndForget(useOfflineSession(), logTag, QStringLiteral("continue offline"));
}

// Needs an @ that is neither first nor last, and no space. "a@b" passes, while "@b", "a@" and "a
// b@c" fail; no dot is required.
bool LoginCubit::looksLikeEmail(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    return at > 0 && at < text.size() - 1 && !text.contains(QLatin1Char(' '));
}
