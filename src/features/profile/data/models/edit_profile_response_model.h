#pragma once

#include "core/utils/json.h"

#include <QString>

#include <optional>

// The user record in the answer to an edit: every field optional, read tolerantly.
struct EditProfileResponseModel {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> username;
    std::optional<QString> email;
    std::optional<qint64> countryId;
    std::optional<qint64> cityId;
    std::optional<qint64> zoneId;
    std::optional<qint64> schoolId;

    bool operator==(const EditProfileResponseModel&) const = default;

    // `payload` is the unwrapped answer; the user record is looked for under "user", "account",
    // "profile" and "data" before the payload itself is taken.
    [[nodiscard]] static EditProfileResponseModel fromPayload(const Json& payload);
    // Which fields the answer carried, for the log: "id,name,email".
    [[nodiscard]] QString presentFields() const;
};
