/*
 * Turns each auth error reason into its name, a localization key, and the text of that key for a
 * locale.
 */
#include "auth_error_reason.h"

#include "core/localization/app_localizations.h"

QString AuthErrorReasons::name(AuthErrorReason reason) {
    switch (reason) {
    case AuthErrorReason::invalidCredentials:
        return QStringLiteral("invalidCredentials");
    case AuthErrorReason::missingType:
        return QStringLiteral("missingType");
    case AuthErrorReason::signInNetwork:
        return QStringLiteral("signInNetwork");
    case AuthErrorReason::offlineNoSavedCredentials:
        return QStringLiteral("offlineNoSavedCredentials");
    case AuthErrorReason::registerNetwork:
        return QStringLiteral("registerNetwork");
    case AuthErrorReason::registeredNeedsSignIn:
        return QStringLiteral("registeredNeedsSignIn");
    case AuthErrorReason::secureStorageUnavailable:
        return QStringLiteral("secureStorageUnavailable");
    }
    // Reached only for a value that is none of the seven enumerators.
    return {};
}

// Upper-cases the first letter and adds the prefix, so invalidCredentials becomes
// authErrorInvalidCredentials.
QString AuthErrorReasons::textKey(AuthErrorReason reason) {
    QString key = name(reason);
    key[0] = key[0].toUpper();
    return QStringLiteral("authError") + key;
}

QString AuthErrorReasons::text(AuthErrorReason reason, SupportedLocale locale) {
    // Looks the key up in the localizations of the given locale, so each key built by textKey has
    // to exist there under exactly that name.
    return AppLocalizations::forLocale(locale)->text(textKey(reason));
}
