#pragma once

#include "core/localization/supported_locale.h"

#include <QString>

// Why a sign-in, registration or code step failed, as the screens word it. The order is fixed.
enum class AuthErrorReason {
    invalidCredentials,        // wrong identifier or password, online or offline
    missingType,               // the server did not say which kind of account this is
    signInNetwork,             // no usable answer from the server while signing in
    offlineNoSavedCredentials, // offline, and this identifier never signed in on this device
    registerNetwork,           // no usable answer while registering
    registeredNeedsSignIn,     // code accepted, automatic sign-in failed
    secureStorageUnavailable,  // the protected store (keyring) could not be opened or read
};

namespace AuthErrorReasons {
// The value's name ("invalidCredentials").
[[nodiscard]] QString name(AuthErrorReason reason);
// The key of its text in the text table ("authErrorInvalidCredentials").
[[nodiscard]] QString textKey(AuthErrorReason reason);
// `authErrorText`: the text in the given language.
[[nodiscard]] QString text(AuthErrorReason reason, SupportedLocale locale);
} // namespace AuthErrorReasons
