#pragma once

#include "core/enums/user_role.h"

#include <QString>

#include <optional>

// What the registration wizard collects. Verifying an account's e-mail code also signs in with
// the role, e-mail and password held here. Equal when all sixteen fields are equal.
struct RegistrationDataEntity {
    UserRole role = UserRole::student;
    QString fullName;
    QString username;
    QString email;
    std::optional<qint64> countryId;
    QString countryName;
    std::optional<qint64> cityId;
    QString cityName;
    std::optional<qint64> zoneId;
    QString zoneName;
    std::optional<qint64> schoolId;
    QString schoolName;
    QString accessCode;
    QString password;
    QString confirmPassword;
    bool acceptedTerms = false;

    bool operator==(const RegistrationDataEntity&) const = default;
};
