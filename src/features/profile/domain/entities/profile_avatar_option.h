#pragma once

#include "core/enums/user_role.h"

#include <QList>
#include <QString>

// One of the bundled avatar pictures; four per role.
struct ProfileAvatarOption {
    QString id;
    QString assetPath; // "assets/images/avatars/student_1.png"
    UserRole role = UserRole::student;

    bool operator==(const ProfileAvatarOption&) const = default;

    // The role's four options, in order.
    [[nodiscard]] static QList<ProfileAvatarOption> forRole(UserRole role);
};
