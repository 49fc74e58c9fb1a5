#pragma once

#include "core/network/failure.h"
#include "core/theme/user_message.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

// The password reset screen's step and status, named from QML as PasswordReset.Otp and so on.
namespace PasswordReset {
Q_NAMESPACE
QML_NAMED_ELEMENT(PasswordReset)

enum class Step {
    Email,       // the address to send a code to
    Otp,         // the code mailed to it
    NewPassword, // the new password, once the code was accepted
};
Q_ENUM_NS(Step)

enum class Status {
    Editing,    // the user fills in the current step
    Submitting, // the step's request is on its way
    Completed,  // the password was reset
    Error,      // the last request failed; the error fields say why
};
Q_ENUM_NS(Status)

} // namespace PasswordReset

using PasswordResetStep = PasswordReset::Step;
using PasswordResetStatus = PasswordReset::Status;
enum class PasswordResetNotice {
    resetCodeSent, // a code was sent and the server said nothing itself
};

// The password reset screen's one state value. `copyWith` always takes the new status and
// clears the error and notice fields it is not given.
struct PasswordResetState {
    Q_GADGET
    QML_VALUE_TYPE(passwordResetState)
    Q_PROPERTY(PasswordReset::Step step MEMBER step CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(PasswordReset::Status status MEMBER status CONSTANT)
    Q_PROPERTY(QString errorMessage READ errorMessageText CONSTANT)
    // The kind of the last error, for its wording (unknown when there is none).
    Q_PROPERTY(int errorKind READ shownErrorKind CONSTANT)
    Q_PROPERTY(QString notice READ noticeText CONSTANT)
    Q_PROPERTY(bool resetCodeSent READ resetCodeSent CONSTANT)
    // What the screen tells the user on entering this state (each may be empty).
    Q_PROPERTY(UserMessage errorToast READ errorToast CONSTANT)
    Q_PROPERTY(UserMessage successToast READ successToast CONSTANT)
public:
    PasswordResetStep step = PasswordResetStep::Email;
    QString email;
    PasswordResetStatus status = PasswordResetStatus::Editing;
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
    [[nodiscard]] int shownErrorKind() const {
        return int(errorKind.value_or(FailureKind::unknown));
    }
    [[nodiscard]] QString noticeText() const { return notice.value_or(QString()); }
    [[nodiscard]] bool resetCodeSent() const {
        return noticeReason == PasswordResetNotice::resetCodeSent;
    }
    // The server's words, else the sentence for the failure's kind.
    [[nodiscard]] UserMessage errorToast() const;
    // The server's notice, else that a code was sent to the address.
    [[nodiscard]] UserMessage successToast() const;

    bool operator==(const PasswordResetState&) const = default;
};
