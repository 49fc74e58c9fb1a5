#pragma once

#include "auth_error_reason.h"
#include "core/entities/user_account_entity.h"
#include "core/theme/user_message.h"
#include "login_status.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <optional>

// What the sign-in screen shows. One immutable value: `kind` says which of the states it is, and
// only that state's fields are set. Built through the named constructors below.
struct LoginState {
    Q_GADGET
    QML_VALUE_TYPE(loginState)
    Q_PROPERTY(LoginStatus::Kind kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString accountName READ accountName CONSTANT)
    Q_PROPERTY(QString reason READ reasonName CONSTANT)
    Q_PROPERTY(QString reasonTextKey READ reasonTextKey CONSTANT)
    Q_PROPERTY(QString actualRole READ actualRoleName CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(bool isSubmitting MEMBER isSubmitting CONSTANT)
    Q_PROPERTY(bool codeSent MEMBER codeSent CONSTANT)
    Q_PROPERTY(QString message READ messageText CONSTANT)
    Q_PROPERTY(bool emailRequired MEMBER emailRequired CONSTANT)
    Q_PROPERTY(QStringList noticeKeys MEMBER noticeKeys CONSTANT)
    // What the screen tells the user on entering this state (each may be empty).
    Q_PROPERTY(UserMessage infoToast READ infoToast CONSTANT)
    Q_PROPERTY(UserMessage errorToast READ errorToast CONSTANT)

public:
    using Kind = LoginStatus::Kind;

    Kind kind = Kind::Initial;
    std::optional<UserAccountEntity> account; // success
    std::optional<AuthErrorReason> reason;    // error; needsVerification without a message
    std::optional<UserRole> actualRole;       // roleMismatch
    QString email;                            // needsVerification
    bool isSubmitting = false;                // needsVerification
    bool codeSent = false;                    // needsVerification
    std::optional<QString> message;           // needsVerification: the server's own words
    // needsVerification: the account's e-mail is not known yet (signed in with a user name), so
    // the form asks for it before any code is sent.
    bool emailRequired = false;
    // success: text keys of what the user should know (something could not be saved).
    QStringList noticeKeys;

    [[nodiscard]] static LoginState initial() { return {}; }
    [[nodiscard]] static LoginState loading() { return LoginState{.kind = Kind::Loading}; }
    [[nodiscard]] static LoginState success(UserAccountEntity account,
                                            QStringList noticeKeys = {}) {
        return LoginState{.kind = Kind::Success,
                          .account = std::move(account),
                          .noticeKeys = std::move(noticeKeys)};
    }
    [[nodiscard]] static LoginState error(AuthErrorReason reason) {
        return LoginState{.kind = Kind::Error, .reason = reason};
    }
    [[nodiscard]] static LoginState roleMismatch(UserRole actualRole) {
        return LoginState{.kind = Kind::RoleMismatch, .actualRole = actualRole};
    }
    [[nodiscard]] static LoginState
    needsVerification(QString email, bool isSubmitting, bool codeSent,
                      std::optional<QString> message = std::nullopt,
                      std::optional<AuthErrorReason> reason = std::nullopt) {
        return LoginState{.kind = Kind::NeedsVerification,
                          .reason = reason,
                          .email = std::move(email),
                          .isSubmitting = isSubmitting,
                          .codeSent = codeSent,
                          .message = std::move(message)};
    }
    [[nodiscard]] static LoginState
    emailNeededForCode(std::optional<QString> message = std::nullopt,
                       std::optional<AuthErrorReason> reason = std::nullopt) {
        return LoginState{.kind = Kind::NeedsVerification,
                          .reason = reason,
                          .message = std::move(message),
                          .emailRequired = true};
    }
    [[nodiscard]] static LoginState offlineNoSession() {
        return LoginState{.kind = Kind::OfflineNoSession};
    }
    [[nodiscard]] static LoginState offlineEnterCredentials() {
        return LoginState{.kind = Kind::OfflineEnterCredentials};
    }

    // The kind's name, for tests and logs ("needsVerification").
    [[nodiscard]] QString kindName() const;
    [[nodiscard]] QString accountName() const { return account ? account->fullName : QString(); }
    [[nodiscard]] QString reasonName() const {
        return reason ? AuthErrorReasons::name(*reason) : QString();
    }
    [[nodiscard]] QString reasonTextKey() const {
        return reason ? AuthErrorReasons::textKey(*reason) : QString();
    }
    [[nodiscard]] QString actualRoleName() const {
        return actualRole ? UserRoles::name(*actualRole) : QString();
    }
    [[nodiscard]] QString messageText() const { return message.value_or(QString()); }
    // Signed in with notices (something could not be kept), or asked for the saved credentials.
    [[nodiscard]] UserMessage infoToast() const;
    // The reason of an error; for a verification step the server's words first.
    [[nodiscard]] UserMessage errorToast() const;

    bool operator==(const LoginState&) const = default;
};
