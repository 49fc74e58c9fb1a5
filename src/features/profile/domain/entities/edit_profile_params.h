#pragma once

#include <QString>

#include <optional>

// What one save sends. Place ids the account lacks stay absent and are left out of the request,
// so an account with an incomplete location can still change its name or password.
struct EditProfileParams {
    QString name;
    QString email;
    QString username;
    std::optional<qint64> countryId;
    std::optional<qint64> cityId;
    std::optional<qint64> regionId;
    std::optional<qint64> schoolId;
    // Empty fields are absent.
    std::optional<QString> oldPassword;
    std::optional<QString> password;
    std::optional<QString> passwordConfirmation;

    bool operator==(const EditProfileParams&) const = default;

    [[nodiscard]] bool changesPassword() const { return password && !password->isEmpty(); }
};
