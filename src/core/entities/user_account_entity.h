/*
 * Plain value record of the signed-in account: text identity fields, a role that defaults to
 * student, and optional place names beside their numeric ids, where absent differs from empty.
 */
#pragma once

#include "core/enums/user_role.h"

#include <QString>

#include <optional>

// The signed-in account. Equal when all thirteen fields are equal.
struct UserAccountEntity {
    QString id;
    QString fullName;
    QString username;
    QString email;
    QString school;
    UserRole role = UserRole::student;
    std::optional<QString> city;
    std::optional<QString> region;
    std::optional<QString> country;
    std::optional<qint64> countryId;
    std::optional<qint64> cityId;
    std::optional<qint64> zoneId;
    std::optional<qint64> schoolId;

    bool operator==(const UserAccountEntity&) const = default;
};
