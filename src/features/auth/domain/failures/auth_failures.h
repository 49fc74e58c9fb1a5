#pragma once

#include "core/enums/user_role.h"
#include "core/network/failure.h"

// Failures of sign-in that screens tell apart by their type.

// The server knows the account but it has not been confirmed by its e-mail code yet.
class AccountNeedsVerificationFailure : public FailureSubtype<AccountNeedsVerificationFailure> {
public:
    static constexpr const char* defaultMessage = "Account is currently inactive.";
    AccountNeedsVerificationFailure()
        : FailureSubtype(QString::fromLatin1(defaultMessage), FailureKind::badRequest, 403) {}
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
