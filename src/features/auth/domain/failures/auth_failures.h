#pragma once

#include "core/enums/user_role.h"
#include "core/network/failure.h"

// Failures of sign-in that screens tell apart by their type.

// The server knows the account but it has not been confirmed by its e-mail code yet.
// `email` is the account's e-mail address when the server's answer gave it, otherwise "".
class AccountNeedsVerificationFailure : public FailureSubtype<AccountNeedsVerificationFailure> {
public:
    static constexpr const char* defaultMessage = "Account is currently inactive.";
    explicit AccountNeedsVerificationFailure(QString email = {})
        : FailureSubtype(QString::fromLatin1(defaultMessage), FailureKind::badRequest, 403)
        , m_email(std::move(email)) {}
    [[nodiscard]] const QString& email() const { return m_email; }

private:
    QString m_email;
};

// The server did not say which kind of account this is.
class AuthMissingTypeFailure : public FailureSubtype<AuthMissingTypeFailure> {
public:
    AuthMissingTypeFailure()
        : FailureSubtype(QString(), FailureKind::badRequest) {}
};

// Valid credentials, but for the other role than the one chosen on the welcome screen.
class AuthRoleMismatchFailure : public FailureSubtype<AuthRoleMismatchFailure> {
public:
    explicit AuthRoleMismatchFailure(UserRole actualRole)
        : FailureSubtype(QString(), FailureKind::badRequest)
        , m_actualRole(actualRole) {}
    [[nodiscard]] UserRole actualRole() const { return m_actualRole; }

private:
    UserRole m_actualRole;
};

// Offline sign-in or re-authentication without saved credentials for the account.
class OfflineCredentialsUnavailableFailure
    : public FailureSubtype<OfflineCredentialsUnavailableFailure> {
public:
    OfflineCredentialsUnavailableFailure()
        : FailureSubtype(QString(), FailureKind::network) {}
};

// The e-mail code was accepted, but signing in right after it failed: the account is ready and
// the user signs in by hand.
class RegisteredNeedsSignInFailure : public FailureSubtype<RegisteredNeedsSignInFailure> {
public:
    RegisteredNeedsSignInFailure()
        : FailureSubtype(QString(), FailureKind::badRequest) {}
};

// A re-authentication answered after the session it was started for had ended (sign-out, or
// another user signed in): its answer is dropped and changes nothing.
class SessionChangedFailure : public FailureSubtype<SessionChangedFailure> {
public:
    SessionChangedFailure()
        : FailureSubtype(QString(), FailureKind::unknown) {}
};

// True when the server refused these credentials themselves: a wrong identifier or password
// (400, 401, 422, "status": false), an inactive account, or an account type that no longer
// matches. A missing page (404), a time-out (408), throttling (429), a server error, a time-out
// or no network say nothing about the credentials.
[[nodiscard]] inline bool rejectsCredentials(const Failure& failure) {
    if (dynamic_cast<const AccountNeedsVerificationFailure*>(&failure) ||
        dynamic_cast<const AuthRoleMismatchFailure*>(&failure) ||
        dynamic_cast<const AuthMissingTypeFailure*>(&failure)) {
        return true;
    }
    if (failure.kind() != FailureKind::badRequest && failure.kind() != FailureKind::unauthorized) {
        return false;
    }
    const std::optional<int> status = failure.statusCode();
    // Without an error status the refusal came in an envelope ("status": false).
    if (!status || (*status >= 200 && *status < 300)) {
        return true;
    }
    return *status == 400 || *status == 401 || *status == 422;
}
