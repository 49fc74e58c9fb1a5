#pragma once

#include "core/entities/user_account_entity.h"
#include "core/utils/json.h"

#include <optional>
#include <stdexcept>

// The account record as the server sends it and as the application stores it (persisted
// session, saved offline credentials). Reading is tolerant: every field has an ordered list of
// keys; writing always uses the first-choice keys so that a stored record reads back equal.
struct UserAccountModel : UserAccountEntity {
    UserAccountModel() = default;
    explicit UserAccountModel(UserAccountEntity entity)
        : UserAccountEntity(std::move(entity)) {}

    // Throws UserAccountFormatError when `object` is not a JSON object.
    [[nodiscard]] static UserAccountModel fromJson(const Json& object);
    // The thirteen keys, always in the same order; absent values as null, ids as numbers.
    [[nodiscard]] Json toJson() const;
    // Each given value replaces the field of the same name; nullopt keeps it.
    [[nodiscard]] UserAccountModel copyWith(std::optional<QString> school = std::nullopt,
                                            std::optional<QString> city = std::nullopt,
                                            std::optional<QString> region = std::nullopt,
                                            std::optional<QString> country = std::nullopt) const;
};

class UserAccountFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
