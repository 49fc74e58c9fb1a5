/*
 * Holds the multi-step sign-up form and drives its requests. The field setters and the step moves
 * publish a new state at once. submit, verifyOtp and resendOtp are coroutines that set Submitting,
 * await a use case, and publish either the result or an error through emitFailure. A successful
 * submit opens the code stage, where verifyOtp and resendOtp use the same form data, and a
 * verified account is handed to the session before Success is published. QML reaches all of this
 * through wrappers that unpack QVariants or start the coroutines without awaiting them.
 */
#include "registration_cubit.h"

#include "core/services/current_session_service.h"
#include "core/utils/app_logger.h"
#include "core/utils/fire_and_forget.h"
#include "features/auth/domain/failures/auth_failure_names.h"
#include "features/auth/domain/failures/auth_failures.h"
#include "features/auth/domain/usecases/register_usecase.h"
#include "features/auth/domain/usecases/resend_signup_otp_usecase.h"
#include "features/auth/domain/usecases/verify_signup_otp_usecase.h"

#include <QJSValue>
#include <QPointer>
#include <QVariantMap>

// Every coroutine below keeps a QPointer to the cubit and asks `gone(self)` after each await:
// the screen may have been closed or destroyed meanwhile, and then nothing is published.
namespace {
const QString logTag = QStringLiteral("AUTH/registration");

// A null pointer means the cubit was destroyed, and isClosed means its screen closed it; either
// one stops a resumed coroutine from publishing.
bool gone(const QPointer<RegistrationCubit>& self) {
    return self.isNull() || self->isClosed();
}

// { value, label } from QML as the option it names; nothing for null or a cleared choice.
template <class Option> std::optional<Option> optionFrom(const QVariant& value) {
    // A JS object arrives wrapped, a map from C++ as it is.
    const QVariantMap map = value.metaType() == QMetaType::fromType<QJSValue>()
                                ? value.value<QJSValue>().toVariant().toMap()
                                : value.toMap();
    bool ok = false;
    // ok stays false when "value" is missing or is not a number.
    const qint64 id = map.value(QStringLiteral("value")).toLongLong(&ok);
    // Both an empty map (null or a cleared choice) and a non-numeric value give no option. For
    // example, { value: 3, label: "A" } gives id 3 and label "A".
    if (map.isEmpty() || !ok) {
        return std::nullopt;
    }
    Option option;
    option.id = id;
    option.label = map.value(QStringLiteral("label")).toString();
    return option;
}

using Changes = RegistrationState::Changes;
} // namespace

RegistrationCubit::RegistrationCubit(std::shared_ptr<RegisterUseCase> registerUseCase,
                                     std::shared_ptr<VerifySignupOtpUseCase> verifySignupOtp,
                                     std::shared_ptr<ResendSignupOtpUseCase> resendSignupOtp,
                                     std::shared_ptr<CurrentSessionService> session, UserRole role,
                                     QObject* parent)
    : QObject(parent)
    , m_register(std::move(registerUseCase))
    , m_verifySignupOtp(std::move(verifySignupOtp))
    , m_resendSignupOtp(std::move(resendSignupOtp))
    , m_session(std::move(session)) {
    // The role is fixed at construction and travels inside the form data that the register and
    // verify use cases receive.
    m_state.data.role = role;
}

RegistrationCubit::~RegistrationCubit() {
    m_closed = true;
}

// Unlike a plain setter, this publishes even an equal state, and it drops every update once the
// cubit is closed.
void RegistrationCubit::emitState(RegistrationState state) {
    if (m_closed) {
        return;
    }
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

// Every field change also sets the status back to Editing, so an Error status ends as soon as the
// user types.
void RegistrationCubit::edit(RegistrationDataEntity data) {
    emitState(
        m_state.copyWith(Changes{.data = std::move(data), .status = RegistrationStatus::Editing}));
}

void RegistrationCubit::updateStep1(const QString& email, const QString& fullName,
                                    const QString& username) {
    // The data's copyWith takes name, user name, then e-mail, which is not the order of this
    // method's parameters.
    edit(m_state.data.copyWith(fullName, username, email));
}

void RegistrationCubit::selectCountry(const std::optional<LocationEntity>& option) {
    edit(m_state.data.withCountry(option));
}

void RegistrationCubit::selectCity(const std::optional<LocationEntity>& option) {
    edit(m_state.data.withCity(option));
}

void RegistrationCubit::selectZone(const std::optional<LocationEntity>& option) {
    edit(m_state.data.withZone(option));
}

void RegistrationCubit::selectSchool(const std::optional<SchoolEntity>& option) {
    edit(m_state.data.withSchool(option));
}

void RegistrationCubit::updateAccessCode(const QString& code) {
    // Only the fourth positional argument is given, which is the access code with its surrounding
    // spaces removed.
    edit(m_state.data.copyWith({}, {}, {}, code.trimmed()));
}

void RegistrationCubit::updateStep4(const QString& confirmPassword, const QString& password) {
    // The data's copyWith takes the password before its confirmation, the reverse of this method's
    // parameters.
    edit(m_state.data.copyWith({}, {}, {}, {}, password, confirmPassword));
}

void RegistrationCubit::updateAcceptedTerms(const QVariant& accepted) {
    // An undefined or invalid value from QML counts as not accepted.
    edit(m_state.data.copyWith({}, {}, {}, {}, {}, {}, accepted.isValid() && accepted.toBool()));
}

void RegistrationCubit::nextStep() {
    // Steps run from 1 to 5; next at 5 and previous at 1 publish nothing.
    if (m_state.step < 5) {
        emitState(m_state.copyWith(
            Changes{.step = m_state.step + 1, .status = RegistrationStatus::Editing}));
    }
}

void RegistrationCubit::previousStep() {
    if (m_state.step > 1) {
        emitState(m_state.copyWith(
            Changes{.step = m_state.step - 1, .status = RegistrationStatus::Editing}));
    }
}

QCoro::Task<> RegistrationCubit::submit() {
    if (m_state.status == RegistrationStatus::Submitting) {
        co_return;
    }
    if (m_state.registrationSubmitted) {
        // The account exists already: only its code is missing.
        emitState(m_state.copyWith(Changes{.stage = RegistrationStage::OtpVerification}));
        co_return;
    }
    QPointer<RegistrationCubit> self(this);
    auto useCase = m_register;
    emitState(m_state.copyWith(Changes{.status = RegistrationStatus::Submitting}));
    // The form data is read before the await, so edits made during the request are not part of it.
    auto request = useCase->call(m_state.data);
    const ApiResult<UserAccountEntity> result = co_await std::move(request);
    if (gone(self)) {
        co_return;
    }
    if (result.isFailure()) {
        self->emitFailure(result.failure(), QStringLiteral("submit()"));
        co_return;
    }
    // registrationSubmitted makes every later submit skip the request and only reopen the code
    // stage.
    self->emitState(self->m_state.copyWith(Changes{.status = RegistrationStatus::Editing,
                                                   .stage = RegistrationStage::OtpVerification,
                                                   .registrationSubmitted = true}));
}

QCoro::Task<> RegistrationCubit::verifyOtp(QString code) {
    if (m_state.status == RegistrationStatus::Submitting) {
        co_return;
    }
    QPointer<RegistrationCubit> self(this);
    auto useCase = m_verifySignupOtp;
    // The session is copied as well, because it is used after the await, when the cubit may be
    // gone.
    auto session = m_session;
    emitState(m_state.copyWith(Changes{.status = RegistrationStatus::Submitting}));
    auto request = useCase->call(m_state.data, code.trimmed());
    const ApiResult<UserAccountEntity> result = co_await std::move(request);
    if (gone(self)) {
        co_return;
    }
    if (result.isFailure()) {
        self->emitFailure(result.failure(), QStringLiteral("verifyOtp()"));
        co_return;
    }
    const UserAccountEntity& account = result.data();
    // The router follows the session and may take this screen (and its cubit) away at once.
    session->setCurrentAccount(account);
    // Checked again because setting the account may remove the screen, which closes the cubit
    // synchronously.
    if (gone(self)) {
        co_return;
    }
    self->emitState(
        self->m_state.copyWith(Changes{.status = RegistrationStatus::Success, .account = account}));
}

QCoro::Task<bool> RegistrationCubit::resendOtp() {
    // A busy cubit answers false, so requestResend reports resendAnswered(false).
    if (m_state.status == RegistrationStatus::Submitting) {
        co_return false;
    }
    QPointer<RegistrationCubit> self(this);
    auto useCase = m_resendSignupOtp;
    emitState(m_state.copyWith(Changes{.status = RegistrationStatus::Submitting}));
    // The code goes to the e-mail entered in step 1.
    auto request = useCase->call(m_state.data.email);
    const ApiResult<QString> result = co_await std::move(request);
    if (gone(self)) {
        co_return false;
    }
    if (result.isFailure()) {
        self->emitFailure(result.failure(), QStringLiteral("resendOtp()"));
        co_return false;
    }
    // A server reply is shown as it stands; an empty one sets otpResent so that the screen uses
    // its own text.
    if (!result.data().isEmpty()) {
        self->emitState(self->m_state.copyWith(
            Changes{.status = RegistrationStatus::Editing, .notice = result.data()}));
    } else {
        self->emitState(self->m_state.copyWith(Changes{
            .status = RegistrationStatus::Editing, .noticeReason = RegistrationNotice::otpResent}));
    }
    co_return true;
}

void RegistrationCubit::emitFailure(const Failure& failure, const QString& operation) {
    AppLogger::w(QStringLiteral("%1 failed: %2 kind=%3 status=%4 message=\"%5\"")
                     .arg(operation, authFailureTypeName(failure), failureKindName(failure.kind()),
                          failure.statusCode() ? QString::number(*failure.statusCode())
                                               : QStringLiteral("null"),
                          failure.message()),
                 QStringLiteral("AUTH/cubit"));
    // Role mismatch is checked first and carries the actual role instead of a reason or a message.
    if (const auto* mismatch = dynamic_cast<const AuthRoleMismatchFailure*>(&failure)) {
        emitState(m_state.copyWith(Changes{.status = RegistrationStatus::Error,
                                           .roleMismatchActual = mismatch->actualRole()}));
        return;
    }
    Changes changes{.status = RegistrationStatus::Error};
    if (dynamic_cast<const AuthMissingTypeFailure*>(&failure)) {
        changes.errorReason = AuthErrorReason::missingType;
    } else if (dynamic_cast<const RegisteredNeedsSignInFailure*>(&failure)) {
        changes.errorReason = AuthErrorReason::registeredNeedsSignIn;
    } else if ((failure.kind() == FailureKind::badRequest ||
                failure.kind() == FailureKind::unauthorized) &&
               !failure.message().trimmed().isEmpty()) {
        changes.errorMessage = failure.message();
    } else {
        // Any other failure, including a network error, gets the generic registration reason.
        changes.errorReason = AuthErrorReason::registerNetwork;
    }
    emitState(m_state.copyWith(std::move(changes)));
}

void RegistrationCubit::chooseCountry(const QVariant& option) {
    // A null or cleared choice passes nullopt to the select method.
    selectCountry(optionFrom<LocationEntity>(option));
}

void RegistrationCubit::chooseCity(const QVariant& option) {
    selectCity(optionFrom<LocationEntity>(option));
}

void RegistrationCubit::chooseZone(const QVariant& option) {
    selectZone(optionFrom<LocationEntity>(option));
}

void RegistrationCubit::chooseSchool(const QVariant& option) {
    selectSchool(optionFrom<SchoolEntity>(option));
}

void RegistrationCubit::startSubmit() {
    fireAndForget(submit(), logTag, QStringLiteral("registration"));
}

void RegistrationCubit::verifyCode(const QString& code) {
    fireAndForget(verifyOtp(code), logTag, QStringLiteral("code verification"));
}

void RegistrationCubit::requestResend() {
    fireAndForget(
        [](QPointer<RegistrationCubit> self) -> QCoro::Task<> {
            // self can be used unchecked here because the coroutine runs synchronously up to its
            // first await, while the cubit still exists.
            auto resend = self->resendOtp();
            const bool sent = co_await std::move(resend);
            // The answer is emitted only if the screen is still open, matching the emitState rule.
            if (!gone(self)) {
                Q_EMIT self->resendAnswered(sent);
            }
        }(QPointer<RegistrationCubit>(this)),
        logTag, QStringLiteral("code resend"));
}
