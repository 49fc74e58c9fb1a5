/*
 * Runs the three-step password reset. Each step's coroutine refuses to start while a request is
 * submitting, publishes Submitting, awaits its use case, and then publishes either an Error state
 * or the next step in Editing. The e-mail stored by requestReset is the one that verifyOtp and
 * setNewPassword send, so the steps depend on running in order. The QML invokables start the
 * coroutines without awaiting them, and back() moves the step backwards only when no request is
 * under way.
 */
#include "password_reset_cubit.h"

#include "core/utils/fire_and_forget.h"
#include "features/auth/domain/usecases/password_reset_usecases.h"

#include <QPointer>

// Every coroutine below keeps a QPointer to the cubit and asks `gone(self)` after each await:
// the screen may have been closed or destroyed meanwhile, and then nothing is published.
namespace {
const QString logTag = QStringLiteral("AUTH/password-reset");

// A null pointer means the cubit was destroyed, and isClosed means the screen closed it; either
// one stops a resumed coroutine from touching state.
bool gone(const QPointer<PasswordResetCubit>& self) {
    return self.isNull() || self->isClosed();
}
} // namespace

PasswordResetCubit::PasswordResetCubit(std::shared_ptr<RequestPasswordResetUseCase> requestReset,
                                       std::shared_ptr<VerifyPasswordResetOtpUseCase> verifyOtp,
                                       std::shared_ptr<SetNewPasswordUseCase> setNewPassword,
                                       QObject* parent)
    : QObject(parent)
    , m_requestReset(std::move(requestReset))
    , m_verifyOtp(std::move(verifyOtp))
    , m_setNewPassword(std::move(setNewPassword)) {}

// Set before the QObject base is torn down, so any emitState reached during destruction is
// ignored.
PasswordResetCubit::~PasswordResetCubit() {
    m_closed = true;
}

void PasswordResetCubit::sendCode(const QString& email) {
    // QML cannot await a task, so each invokable starts the coroutine and hands it to
    // fireAndForget with the log tag and a label naming the operation.
    fireAndForget(requestReset(email), logTag, QStringLiteral("reset code request"));
}

void PasswordResetCubit::verifyCode(const QString& code) {
    fireAndForget(verifyOtp(code), logTag, QStringLiteral("reset code check"));
}

void PasswordResetCubit::resetPassword(const QString& confirmation, const QString& password) {
    fireAndForget(setNewPassword(confirmation, password), logTag, QStringLiteral("new password"));
}

void PasswordResetCubit::emitState(PasswordResetState state) {
    if (m_closed) {
        return;
    }
    // Published even when equal: a second failure with the same text passes through
    // `submitting` first, so the screen still sees a change.
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

PasswordResetState PasswordResetCubit::failed(const PasswordResetState& state,
                                              const Failure& failure) {
    // Step and e-mail are kept. The kind is always recorded, but the message only when it is
    // non-empty, so errorToast falls back to the kind's sentence.
    PasswordResetState::Changes changes{.errorKind = failure.kind()};
    if (!failure.message().isEmpty()) {
        changes.errorMessage = failure.message();
    }
    return state.copyWith(PasswordResetStatus::Error, std::move(changes));
}

QCoro::Task<> PasswordResetCubit::requestReset(QString email) {
    // One request at a time: a call that arrives while another is submitting is dropped without
    // any state change.
    if (m_state.status == PasswordResetStatus::Submitting) {
        co_return;
    }
    QPointer<PasswordResetCubit> self(this);
    // The local shared_ptr keeps the use case alive for the whole request, even if the cubit is
    // destroyed during the await.
    auto useCase = m_requestReset;
    // The trimmed address is both sent and stored, so the later steps send exactly this text.
    const QString address = email.trimmed();
    // Published before the call, so a second tap sees Submitting and is turned away by the guard
    // above.
    emitState(m_state.copyWith(PasswordResetStatus::Submitting));
    auto request = useCase->call(address);
    // After this await only `self` is used, because `this` may no longer exist.
    const ApiResult<QString> result = co_await std::move(request);
    if (gone(self)) {
        co_return;
    }
    if (result.isFailure()) {
        self->emitState(failed(self->m_state, result.failure()));
        co_return;
    }
    // Moving to Otp with the address also clears any earlier error, since copyWith drops the error
    // fields it is not given.
    PasswordResetState::Changes changes{.step = PasswordResetStep::Otp, .email = address};
    // A server notice is shown as it stands. An empty reply sets resetCodeSent instead, so
    // successToast names the stored address.
    if (!result.data().isEmpty()) {
        changes.notice = result.data();
    } else {
        changes.noticeReason = PasswordResetNotice::resetCodeSent;
    }
    self->emitState(self->m_state.copyWith(PasswordResetStatus::Editing, std::move(changes)));
}

QCoro::Task<> PasswordResetCubit::verifyOtp(QString code) {
    if (m_state.status == PasswordResetStatus::Submitting) {
        co_return;
    }
    QPointer<PasswordResetCubit> self(this);
    auto useCase = m_verifyOtp;
    emitState(m_state.copyWith(PasswordResetStatus::Submitting));
    // Sends the address stored by requestReset, not one taken from the screen; the code is trimmed
    // first.
    auto request = useCase->call(m_state.email, code.trimmed());
    const ApiResult<QString> result = co_await std::move(request);
    if (gone(self)) {
        co_return;
    }
    if (result.isFailure()) {
        self->emitState(failed(self->m_state, result.failure()));
        co_return;
    }
    // Only the step moves; the notice of the code step is dropped, so the success toast does not
    // show again.
    self->emitState(self->m_state.copyWith(PasswordResetStatus::Editing,
                                           {.step = PasswordResetStep::NewPassword}));
}

QCoro::Task<> PasswordResetCubit::setNewPassword(QString confirmation, QString password) {
    if (m_state.status == PasswordResetStatus::Submitting) {
        co_return;
    }
    QPointer<PasswordResetCubit> self(this);
    auto useCase = m_setNewPassword;
    emitState(m_state.copyWith(PasswordResetStatus::Submitting));
    // Uses the same stored e-mail as the earlier steps, together with both password fields exactly
    // as typed.
    auto request = useCase->call(confirmation, m_state.email, password);
    const ApiResult<QString> result = co_await std::move(request);
    if (gone(self)) {
        co_return;
    }
    if (result.isFailure()) {
        self->emitState(failed(self->m_state, result.failure()));
        co_return;
    }
    // The step stays NewPassword; Completed is the end of the flow.
    self->emitState(self->m_state.copyWith(PasswordResetStatus::Completed));
}

void PasswordResetCubit::back() {
    if (m_state.status == PasswordResetStatus::Submitting) {
        return;
    }
    // NewPassword goes back to Otp, and both Otp and Email go to Email, so back() from the first
    // step stays on it.
    const PasswordResetStep step = m_state.step == PasswordResetStep::NewPassword
                                       ? PasswordResetStep::Otp
                                       : PasswordResetStep::Email;
    // Editing with no error fields also dismisses the last failure's toast when the user steps
    // back.
    emitState(m_state.copyWith(PasswordResetStatus::Editing, {.step = step}));
}
