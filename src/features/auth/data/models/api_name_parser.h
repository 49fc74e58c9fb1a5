#pragma once

#include "core/localization/localized_text.h"
#include "core/utils/json.h"

#include <optional>

// Place names arrive as plain text or as an object of languages ({"en": …, "ar": …}).
namespace ApiNameParser {
// The display text: "en", else "ar", else the object's first member; trimmed, "" for nothing.
[[nodiscard]] QString extract(const std::optional<Json>& value);
// Both languages; a plain value serves for both.
[[nodiscard]] LocalizedText extractLocalized(const std::optional<Json>& value);
} // namespace ApiNameParser
