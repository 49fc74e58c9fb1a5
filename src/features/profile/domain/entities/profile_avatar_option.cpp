#include "features/profile/domain/entities/profile_avatar_option.h"

// Builds each id from the role's name, an underscore and a number from 1 to 4, and derives the
// asset path from the id. For example, the student role gives student_1 through student_4.
QList<ProfileAvatarOption> ProfileAvatarOption::forRole(UserRole role) {
    const QString prefix = UserRoles::name(role) + QLatin1Char('_');
    QList<ProfileAvatarOption> options;
    for (int number = 1; number <= 4; ++number) {
        const QString id = prefix + QString::number(number);
        options.append(
            {id, QStringLiteral("assets/images/avatars/") + id + QStringLiteral(".png"), role});
    }
    return options;
}
