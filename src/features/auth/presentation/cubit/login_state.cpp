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
    return {};
}
