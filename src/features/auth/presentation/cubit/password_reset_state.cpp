/*
 * Turns the reset state into the names and toasts QML shows: step and status names, an error toast
 * only in the Error status, and a success toast built from the notice.
 */
#include "password_reset_state.h"

QString PasswordResetState::stepName() const {
    switch (step) {
    case PasswordResetStep::Email:
        return QStringLiteral("email");
    case PasswordResetStep::Otp:
        return QStringLiteral("otp");
    case PasswordResetStep::NewPassword:
        return QStringLiteral("newPassword");
    }
    // Reached only for a value outside the enum; it reads as the first step.
    return QStringLiteral("email");
}

QString PasswordResetState::statusName() const {
    switch (status) {
    case PasswordResetStatus::Editing:
        return QStringLiteral("editing");
    case PasswordResetStatus::Submitting:
        return QStringLiteral("submitting");
    case PasswordResetStatus::Completed:
        return QStringLiteral("completed");
    case PasswordResetStatus::Error:
        return QStringLiteral("error");
    }
    // Reached only for a value outside the enum; it reads as the default status.
    return QStringLiteral("editing");
}

UserMessage PasswordResetState::errorToast() const {
    if (status != PasswordResetStatus::Error) {
        return UserMessage::none();
    }
    // With no server words, the recorded kind picks the sentence, and unknown is used when no kind
    // was stored.
    return UserMessage::words(errorMessageText())
        .orElse(UserMessage::ofFailure(errorKind.value_or(FailureKind::unknown)));
}

UserMessage PasswordResetState::successToast() const {
    // This is not tied to a status: copyWith drops notice and noticeReason on the next change, so
    // the toast belongs only to the state published right after a code was sent.
    return UserMessage::words(noticeText())
        .orElse(resetCodeSent() ? UserMessage::ofKey(QStringLiteral("resetCodeSentTo"),
                                                     {{QStringLiteral("email"), email}})
                                : UserMessage::none());
}
