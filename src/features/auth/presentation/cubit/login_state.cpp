#include "login_state.h"

QString LoginState::kindName() const {
    switch (kind) {
    case Kind::initial:
        return QStringLiteral("initial");
    case Kind::loading:
        return QStringLiteral("loading");
    case Kind::success:
        return QStringLiteral("success");
    case Kind::error:
        return QStringLiteral("error");
    case Kind::roleMismatch:
        return QStringLiteral("roleMismatch");
    case Kind::needsVerification:
        return QStringLiteral("needsVerification");
    case Kind::offlineNoSession:
        return QStringLiteral("offlineNoSession");
    case Kind::offlineEnterCredentials:
        return QStringLiteral("offlineEnterCredentials");
    }
    return {};
}
