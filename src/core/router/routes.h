#pragma once

#include "core/enums/user_role.h"

#include <QString>
#include <QVector>

// One row of the route table. `source` is the screen's QML file inside the Tallowmere.App
// module; `branch` is the shell branch the route belongs to, or -1 for a full-window screen.
struct RouteDefinition {
    QString pattern;
    QString screen;
    QString source;
    int branch = -1;
};

class Routes {
public:
    static inline const QString splash = QStringLiteral("/splash");
    static inline const QString welcome = QStringLiteral("/welcome");
    static inline const QString home = QStringLiteral("/home");
    static inline const QString library = QStringLiteral("/library");
    static inline const QString profile = QStringLiteral("/profile");

    [[nodiscard]] static QString loginPath(UserRole role);
    [[nodiscard]] static QString forgotPasswordPath(UserRole role);
    [[nodiscard]] static QString registerPath(UserRole role);
    [[nodiscard]] static QString readerPath(const QString& bookId);

    // The table in matching order; the initial location is "/splash".
    [[nodiscard]] static const QVector<RouteDefinition>& table();
};
