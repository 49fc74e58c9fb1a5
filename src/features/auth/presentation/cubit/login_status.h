#pragma once

#include <QObject>
#include <QQmlEngine>

// The kinds of the sign-in screen's state, named from QML as LoginStatus.Loading and so on.
namespace LoginStatus {
Q_NAMESPACE
QML_NAMED_ELEMENT(LoginStatus)

enum class Kind {
    Initial,                 // the sign-in form
    Loading,                 // the form with a busy "Sign in" button
    Success,                 // signed in: the screen goes home
    Error,                   // the form and an error toast with the reason's text
    RoleMismatch,            // the wrong-role notice
    NeedsVerification,       // the code entry of an inactive account
    OfflineNoSession,        // the offline panel: nothing saved on this device
    OfflineEnterCredentials, // the form and a hint that offline sign-in works here
};
Q_ENUM_NS(Kind)

} // namespace LoginStatus
