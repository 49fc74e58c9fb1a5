#include "password_reset_state.h"

QString PasswordResetState::stepName() const {
    switch (step) {
    case PasswordResetStep::email:
        return QStringLiteral("email");
    case PasswordResetStep::otp:
        return QStringLiteral("otp");
    case PasswordResetStep::newPassword:
        return QStringLiteral("newPassword");
    }
    return QStringLiteral("email");
}

QString PasswordResetState::statusName() const {
    switch (status) {
    case PasswordResetStatus::editing:
        return QStringLiteral("editing");
    case PasswordResetStatus::submitting:
        return QStringLiteral("submitting");
    case PasswordResetStatus::completed:
        return QStringLiteral("completed");
    case PasswordResetStatus::error:
        return QStringLiteral("error");
    }
    return QStringLiteral("editing");
}
