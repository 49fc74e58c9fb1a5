#pragma once

#include "core/localization/supported_locale.h"

#include <QString>

#include <optional>

// The two kinds of account, in this order. Wire and storage form: the value's name.
enum class UserRole { student, teacher };

namespace UserRoles {
[[nodiscard]] QString name(UserRole role);
// Exact, case-sensitive match of a role name; nothing otherwise (no trimming).
[[nodiscard]] std::optional<UserRole> tryParse(const std::optional<QString>& text);
[[nodiscard]] UserRole fromName(const std::optional<QString>& text);
// Display label in the given interface language.
[[nodiscard]] QString label(UserRole role, SupportedLocale locale);
} // namespace UserRoles
