/*
 * Builds successive wizard states and derives from one state what QML shows: whether the current
 * step may advance, the status and stage as names, and the toasts to raise.
 */
#include "registration_state.h"

RegistrationState RegistrationState::copyWith(Changes changes) const {
    RegistrationState next = *this;
    next.step = changes.step.value_or(step);
    if (changes.data) {
        next.data = std::move(*changes.data);
    }
    next.status = changes.status.value_or(status);
    next.stage = changes.stage.value_or(stage);
    next.registrationSubmitted = changes.registrationSubmitted.value_or(registrationSubmitted);
    // An account, once set, cannot be cleared through copyWith; a change without one keeps the old
    // one.
    if (changes.account) {
        next.account = std::move(changes.account);
    }
    // Unlike the fields above, these take the change as given, so a change that omits them clears
    // them: an Error state copied with only a new status loses its message and reason.
    next.errorMessage = std::move(changes.errorMessage);
    next.errorReason = changes.errorReason;
    next.roleMismatchActual = changes.roleMismatchActual;
    next.notice = std::move(changes.notice);
    next.noticeReason = changes.noticeReason;
    return next;
}

bool RegistrationState::canContinue() const {
    switch (step) {
    case 1:
        // Blank or space-only text fails, since each field is trimmed first.
        return !data.fullName.trimmed().isEmpty() && !data.username.trimmed().isEmpty() &&
               !data.email.trimmed().isEmpty();
    case 2:
        return data.countryId && data.cityId && data.zoneId && data.schoolId;
    case 3:
        return !data.accessCode.isEmpty();
    case 4:
        // The password is checked untrimmed: eight characters with an equal confirmation pass,
        // seven fail.
        return data.password.size() >= 8 && data.confirmPassword == data.password;
    case 5:
        return data.acceptedTerms;
    default:
        return false;
    }
}

QString RegistrationState::statusName() const {
    switch (status) {
    case RegistrationStatus::Editing:
        return QStringLiteral("editing");
    case RegistrationStatus::Submitting:
        return QStringLiteral("submitting");
    case RegistrationStatus::Success:
        return QStringLiteral("success");
    case RegistrationStatus::Error:
        return QStringLiteral("error");
    }
    // Reached only for a value outside the four listed ones.
    return QStringLiteral("editing");
}

QString RegistrationState::stageName() const {
    return stage == RegistrationStage::OtpVerification ? QStringLiteral("otpVerification")
                                                       : QStringLiteral("form");
}

UserMessage RegistrationState::errorToast() const {
    // A role mismatch gives no toast here even in Error.
    if (status != RegistrationStatus::Error || roleMismatchActual) {
        return UserMessage::none();
    }
    return UserMessage::ofKey(errorReasonTextKey())
        .orElse(UserMessage::words(errorMessageText()))
        .orElse(UserMessage::ofKey(QStringLiteral("registrationSomethingWrong")));
}

UserMessage RegistrationState::successToast() const {
    return UserMessage::words(noticeText())
        .orElse(otpResent() ? UserMessage::ofKey(QStringLiteral("registrationOtpResent"))
                            : UserMessage::none());
}
