#pragma once

#include "core/network/failure.h"

#include <QObject>
#include <QString>

#include <optional>

enum class PasswordResetStep {
    email,       // the address to send a code to
    otp,         // the code mailed to it
    newPassword, // the new password, once the code was accepted
};

enum class PasswordResetStatus {
    editing,    // the user fills in the current step
    submitting, // the step's request is on its way
    completed,  // the password was reset
    error,      // the last request failed; the error fields say why
};

enum class PasswordResetNotice {
    resetCodeSent, // a code was sent and the server said nothing itself
};

// The password reset screen's one state value. `copyWith` always takes the new status and
// clears the error and notice fields it is not given.
struct PasswordResetState {
    Q_GADGET
    Q_PROPERTY(QString step READ stepName CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString status READ statusName CONSTANT)
    Q_PROPERTY(QString errorMessage READ errorMessageText CONSTANT)
    Q_PROPERTY(int errorKind READ errorKindValue CONSTANT)
    Q_PROPERTY(QString notice READ noticeText CONSTANT)
    Q_PROPERTY(bool resetCodeSent READ resetCodeSent CONSTANT)
public:
    PasswordResetStep step = PasswordResetStep::email;
    QString email;
    PasswordResetStatus status = PasswordResetStatus::editing;
    std::optional<QString> errorMessage;
    std::optional<FailureKind> errorKind;
    std::optional<QString> notice;
    std::optional<PasswordResetNotice> noticeReason;

    struct Changes {
        std::optional<PasswordResetStep> step;
        std::optional<QString> email;
        std::optional<QString> errorMessage;
        std::optional<FailureKind> errorKind;
        std::optional<QString> notice;
        std::optional<PasswordResetNotice> noticeReason;
    };
    [[nodiscard]] PasswordResetState copyWith(PasswordResetStatus newStatus,
                                              Changes changes = {}) const {
        return {changes.step.value_or(step),
                changes.email.value_or(email),
                newStatus,
                std::move(changes.errorMessage),
                changes.errorKind,
                std::move(changes.notice),
                changes.noticeReason};
    }

    [[nodiscard]] QString stepName() const;
    [[nodiscard]] QString statusName() const;
    [[nodiscard]] QString errorMessageText() const { return errorMessage.value_or(QString()); }
    // The kind's index (0 network … 4 unknown), or -1 when there is none.
    [[nodiscard]] int errorKindValue() const { return errorKind ? int(*errorKind) : -1; }
    [[nodiscard]] QString noticeText() const { return notice.value_or(QString()); }
    [[nodiscard]] bool resetCodeSent() const {
        return noticeReason == PasswordResetNotice::resetCodeSent;
    }

    bool operator==(const PasswordResetState&) const = default;
};
