/*
 * Gives the log the name of a failure's auth-specific type, checked in a fixed order, and plain
 * "Failure" for any other failure.
 */
#pragma once

#include "features/auth/domain/failures/auth_failures.h"

#include <QString>

// The type name of a failure, for the log: failures carry no text form of their own.
[[nodiscard]] inline QString authFailureTypeName(const Failure& failure) {
    // dynamic_cast also matches subclasses, so a subclass of a listed type gets that type's name;
    // SessionChangedFailure is not checked and logs as "Failure".
    if (dynamic_cast<const AuthRoleMismatchFailure*>(&failure)) {
        return QStringLiteral("AuthRoleMismatchFailure");
    }
    if (dynamic_cast<const AuthMissingTypeFailure*>(&failure)) {
        return QStringLiteral("AuthMissingTypeFailure");
    }
    if (dynamic_cast<const RegisteredNeedsSignInFailure*>(&failure)) {
        return QStringLiteral("RegisteredNeedsSignInFailure");
    }
    if (dynamic_cast<const AccountNeedsVerificationFailure*>(&failure)) {
        return QStringLiteral("AccountNeedsVerificationFailure");
    }
    if (dynamic_cast<const OfflineCredentialsUnavailableFailure*>(&failure)) {
        return QStringLiteral("OfflineCredentialsUnavailableFailure");
    }
    return QStringLiteral("Failure");
}
