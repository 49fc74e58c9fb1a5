/*
 * Converts user roles between enum, wire name and display label, with student as the default
 * wherever input is missing or unknown.
 */
#include "core/enums/user_role.h"

namespace UserRoles {

QString name(UserRole role) {
    return role == UserRole::teacher ? QStringLiteral("teacher") : QStringLiteral("student");
}

std::optional<UserRole> tryParse(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    if (*text == QLatin1String("student")) {
        return UserRole::student;
    }
    if (*text == QLatin1String("teacher")) {
        return UserRole::teacher;
    }
    return std::nullopt;
}

UserRole fromName(const std::optional<QString>& text) {
    // nullopt and unrecognized names both become student.
    return tryParse(text).value_or(UserRole::student);
}

QString label(UserRole role, SupportedLocale locale) {
    // Only SupportedLocale::ar gets the Arabic labels; every other locale gets English.
    const bool arabic = locale == SupportedLocale::ar;
    if (role == UserRole::teacher) {
        return arabic ? QStringLiteral("معلّم") : QStringLiteral("Teacher");
    }
    return arabic ? QStringLiteral("طالب") : QStringLiteral("Student");
}

} // namespace UserRoles
