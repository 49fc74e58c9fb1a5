#pragma once

#include "features/profile/domain/entities/profile_avatar_option.h"

// The avatar shown and offered: the role's four options and the chosen one.
struct ProfileAvatarState {
    UserRole role = UserRole::student;
    QString selectedId = QStringLiteral("student_1");

    bool operator==(const ProfileAvatarState&) const = default;

    [[nodiscard]] QList<ProfileAvatarOption> options() const {
        return ProfileAvatarOption::forRole(role);
    }
    // The option whose id is selectedId, else the role's first.
    [[nodiscard]] ProfileAvatarOption selected() const {
        const auto all = options();
        for (const ProfileAvatarOption& option : all) {
            if (option.id == selectedId) {
                return option;
            }
        }
        return all.constFirst();
    }
};
