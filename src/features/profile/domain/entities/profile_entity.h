#pragma once

#include "core/entities/user_account_entity.h"
#include "core/enums/user_role.h"

#include <QString>

#include <optional>

// What the profile screen shows of the signed-in account. Place names are looked up separately
// (ProfileLocation), because the account only holds their ids.
struct ProfileEntity {
    QString fullName;
    // With its "@" in front when not empty.
    QString username;
    QString email;
    UserRole role = UserRole::student;
    std::optional<qint64> countryId;
    std::optional<qint64> cityId;
    std::optional<qint64> zoneId;
    std::optional<qint64> schoolId;

    bool operator==(const ProfileEntity&) const = default;

    [[nodiscard]] static ProfileEntity fromAccount(const UserAccountEntity& account);
    // The user name trimmed, with one "@" in front unless it is empty or already has one.
    [[nodiscard]] static QString displayUsername(const QString& username);
};
