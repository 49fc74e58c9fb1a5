/*
 * Decides where the guard sends the user from the sign-in state, the path and the role query. The
 * rules are checked in a fixed order and the first that applies wins.
 */
#include "core/router/auth_redirect.h"

#include "core/enums/user_role.h"

#include <QStringList>

std::optional<QString> authRedirect(bool isSignedIn, const QString& path,
                                    const std::optional<QString>& roleQuery) {
    static const QStringList publicPaths{
        QStringLiteral("/splash"),   QStringLiteral("/welcome"),
        QStringLiteral("/login"),    QStringLiteral("/forgot-password"),
        QStringLiteral("/register"), QStringLiteral("/register/success"),
    };
    // /splash is exempt from every later rule.
    if (path == QLatin1String("/splash")) {
        return std::nullopt;
    }
    if (!isSignedIn && !publicPaths.contains(path)) {
        return QStringLiteral("/welcome");
    }
    if (isSignedIn && (path == QLatin1String("/welcome") || path == QLatin1String("/login"))) {
        return QStringLiteral("/home");
    }
    // This rule holds in both states: a signed-in user on /register without a valid role also goes
    // to /welcome.
    if ((path == QLatin1String("/login") || path == QLatin1String("/register")) &&
        !UserRoles::tryParse(roleQuery)) {
        return QStringLiteral("/welcome");
    }
    return std::nullopt;
}
