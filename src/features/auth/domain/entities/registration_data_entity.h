#pragma once

#include "core/enums/user_role.h"
#include "features/auth/domain/entities/location_entity.h"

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

    // Replaces the given texts and flag; the role and the location levels are kept.
    [[nodiscard]] RegistrationDataEntity
    copyWith(const std::optional<QString>& fullName = std::nullopt,
             const std::optional<QString>& username = std::nullopt,
             const std::optional<QString>& email = std::nullopt,
             const std::optional<QString>& accessCode = std::nullopt,
             const std::optional<QString>& password = std::nullopt,
             const std::optional<QString>& confirmPassword = std::nullopt,
             std::optional<bool> acceptedTerms = std::nullopt) const {
        RegistrationDataEntity next = *this;
        next.fullName = fullName.value_or(next.fullName);
        next.username = username.value_or(next.username);
        next.email = email.value_or(next.email);
        next.accessCode = accessCode.value_or(next.accessCode);
        next.password = password.value_or(next.password);
        next.confirmPassword = confirmPassword.value_or(next.confirmPassword);
        next.acceptedTerms = acceptedTerms.value_or(next.acceptedTerms);
        return next;
    }

    // Each sets one location level from a chosen option (nothing clears it) and clears every
    // level after it: a school chosen for the old city must not survive a new city.
    [[nodiscard]] RegistrationDataEntity
    withCountry(const std::optional<LocationEntity>& option) const {
        RegistrationDataEntity next = copyLocations(0);
        next.countryId = option ? std::optional(option->id) : std::nullopt;
        next.countryName = option ? option->label : QString();
        return next;
    }
    [[nodiscard]] RegistrationDataEntity
    withCity(const std::optional<LocationEntity>& option) const {
        RegistrationDataEntity next = copyLocations(1);
        next.cityId = option ? std::optional(option->id) : std::nullopt;
        next.cityName = option ? option->label : QString();
        return next;
    }
    [[nodiscard]] RegistrationDataEntity
    withZone(const std::optional<LocationEntity>& option) const {
        RegistrationDataEntity next = copyLocations(2);
        next.zoneId = option ? std::optional(option->id) : std::nullopt;
        next.zoneName = option ? option->label : QString();
        return next;
    }
    [[nodiscard]] RegistrationDataEntity
    withSchool(const std::optional<SchoolEntity>& option) const {
        RegistrationDataEntity next = copyLocations(3);
        next.schoolId = option ? std::optional(option->id) : std::nullopt;
        next.schoolName = option ? option->label : QString();
        return next;
    }

    bool operator==(const RegistrationDataEntity&) const = default;

private:
    // A copy that keeps the location levels before `level` (0 country … 3 school) and clears
    // that level and every one after it.
    [[nodiscard]] RegistrationDataEntity copyLocations(int level) const {
        RegistrationDataEntity next = *this;
        if (level <= 0) {
            next.countryId.reset();
            next.countryName.clear();
        }
        if (level <= 1) {
            next.cityId.reset();
            next.cityName.clear();
        }
        if (level <= 2) {
            next.zoneId.reset();
            next.zoneName.clear();
        }
        next.schoolId.reset();
        next.schoolName.clear();
        return next;
    }
};
