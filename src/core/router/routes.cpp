/*
 * Builds location strings that carry the role query or an encoded book id, and holds the route
 * table that AppRouter matches against in order.
 */
#include "core/router/routes.h"

#include <QUrl>

// The role is written with UserRoles::name, the same form that AppRouter::roleOf parses back.
QString Routes::loginPath(UserRole role) {
    return QStringLiteral("/login?role=") + UserRoles::name(role);
}

QString Routes::forgotPasswordPath(UserRole role) {
    return QStringLiteral("/forgot-password?role=") + UserRoles::name(role);
}

QString Routes::registerPath(UserRole role) {
    return QStringLiteral("/register?role=") + UserRoles::name(role);
}

// The id is percent-encoded so it stays inside one path segment. matchRoutePattern decodes the
// captured segment back into bookId, so "a b" becomes "/reader/a%20b" and then "a b" again.
QString Routes::readerPath(const QString& bookId) {
    return QStringLiteral("/reader/") + QString::fromUtf8(QUrl::toPercentEncoding(bookId));
}

// The table is built once, on the first call. No two patterns here match the same path: "/profile"
// and "/profile/edit", for example, differ in segment count. Only the last three rows name a
// branch (0, 1 and 2); every other row defaults to -1 and opens as a full-window page.
const QVector<RouteDefinition>& Routes::table() {
    static const QVector<RouteDefinition> routes{
        {QStringLiteral("/splash"), QStringLiteral("SplashView"),
         QStringLiteral("features/splash/presentation/SplashView.qml")},
        {QStringLiteral("/welcome"), QStringLiteral("WelcomeView"),
         QStringLiteral("features/auth/presentation/WelcomeView.qml")},
        {QStringLiteral("/login"), QStringLiteral("LoginView"),
         QStringLiteral("features/auth/presentation/LoginView.qml")},
        {QStringLiteral("/forgot-password"), QStringLiteral("ForgotPasswordView"),
         QStringLiteral("features/auth/presentation/ForgotPasswordView.qml")},
        {QStringLiteral("/register"), QStringLiteral("RegistrationView"),
         QStringLiteral("features/auth/presentation/RegistrationView.qml")},
        {QStringLiteral("/register/success"), QStringLiteral("RegistrationSuccessView"),
         QStringLiteral("features/auth/presentation/RegistrationSuccessView.qml")},
        {QStringLiteral("/reader/:bookId"), QStringLiteral("ReaderView"),
         QStringLiteral("features/reader/presentation/ReaderView.qml")},
        {QStringLiteral("/profile/edit"), QStringLiteral("EditProfileView"),
         QStringLiteral("features/profile/presentation/EditProfileView.qml")},
        {QStringLiteral("/home"), QStringLiteral("HomeView"),
         QStringLiteral("features/home/presentation/HomeView.qml"), 0},
        {QStringLiteral("/library"), QStringLiteral("LibraryView"),
         QStringLiteral("features/library/presentation/LibraryView.qml"), 1},
        {QStringLiteral("/profile"), QStringLiteral("ProfileView"),
         QStringLiteral("features/profile/presentation/ProfileView.qml"), 2},
    };
    return routes;
}
