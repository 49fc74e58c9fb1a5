#pragma once

#include "core/localization/localized_text.h"

#include <QString>

#include <array>
#include <optional>

// The four places of a profile, in the order they are looked up and stored.
enum class ProfileLocationField { country, city, zone, school };

namespace ProfileLocationFields {
// "country", "city", "zone", "school": the cache's member prefix.
[[nodiscard]] QString name(ProfileLocationField field);
inline constexpr std::array all{ProfileLocationField::country, ProfileLocationField::city,
                                ProfileLocationField::zone, ProfileLocationField::school};
} // namespace ProfileLocationFields

// The state of one place name.
struct ProfileFieldValue {
    enum class Kind {
        loading,     // being looked up
        notProvided, // the account has no id for it
        notFound,    // no such entry, an empty name, or the place it depends on has no id
        loadFailed,  // the list could not be loaded and the cache has no name
        resolved,    // found: `name`
    };
    Kind kind = Kind::loading;
    LocalizedText name;

    bool operator==(const ProfileFieldValue&) const = default;

    [[nodiscard]] static ProfileFieldValue loading() { return {Kind::loading, {}}; }
    [[nodiscard]] static ProfileFieldValue notProvided() { return {Kind::notProvided, {}}; }
    [[nodiscard]] static ProfileFieldValue notFound() { return {Kind::notFound, {}}; }
    [[nodiscard]] static ProfileFieldValue loadFailed() { return {Kind::loadFailed, {}}; }
    [[nodiscard]] static ProfileFieldValue resolved(LocalizedText name) {
        return {Kind::resolved, std::move(name)};
    }
};

// The four place names in the order country, city, zone, school.
struct ProfileLocation {
    std::array<ProfileFieldValue, 4> values;

    bool operator==(const ProfileLocation&) const = default;

    [[nodiscard]] const ProfileFieldValue& value(ProfileLocationField field) const {
        return values.at(static_cast<std::size_t>(field));
    }
    [[nodiscard]] ProfileLocation withField(ProfileLocationField field,
                                            ProfileFieldValue value) const {
        ProfileLocation copy = *this;
        copy.values.at(static_cast<std::size_t>(field)) = std::move(value);
        return copy;
    }
};
