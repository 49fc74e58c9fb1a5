/*
 * Maps a LoginState to what QML reads. kindName gives each kind's text name, and the two toast
 * getters choose a message by kind; every kind not listed gives UserMessage::none().
 */
#include "login_state.h"

QString LoginState::kindName() const {
    switch (kind) {
    case Kind::Initial:
        return QStringLiteral("initial");
    case Kind::Loading:
        return QStringLiteral("loading");
    case Kind::Success:
        return QStringLiteral("success");
    case Kind::Error:
        return QStringLiteral("error");
    case Kind::RoleMismatch:
        return QStringLiteral("roleMismatch");
    case Kind::NeedsVerification:
        return QStringLiteral("needsVerification");
    case Kind::OfflineNoSession:
        return QStringLiteral("offlineNoSession");
    case Kind::OfflineEnterCredentials:
        return QStringLiteral("offlineEnterCredentials");
    }
    // Reached only for a value outside the enum, which gives an empty name.
    return {};
}

UserMessage LoginState::infoToast() const {
    switch (kind) {
    case Kind::Success:
        // Success carries the notice keys given to LoginState::success, which are empty when
        // nothing needs telling.
        return UserMessage::ofKeys(noticeKeys);
    case Kind::OfflineEnterCredentials:
        return UserMessage::ofKey(QStringLiteral("loginOfflineEnterCredentials"));
    default:
        return UserMessage::none();
    }
}

UserMessage LoginState::errorToast() const {
    switch (kind) {
    case Kind::Error:
        return UserMessage::ofKey(reasonTextKey());
    case Kind::NeedsVerification:
        // For the code entry, message and reason are both optional, so the server's words are
        // tried first and the reason's key is the fall-back; with neither set, reasonTextKey is
        // empty.
        return UserMessage::words(messageText()).orElse(UserMessage::ofKey(reasonTextKey()));
    default:
        return UserMessage::none();
    }
}
