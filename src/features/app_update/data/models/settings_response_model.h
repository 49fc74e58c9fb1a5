#pragma once

#include "core/utils/json.h"

#include <QString>

#include <optional>

// The part of the server's published settings that the update check reads.
struct SettingsResponseModel {
    // Trimmed; "" when absent or not text.
    QString appVersion;
    // Trimmed; nothing when absent, not text or empty.
    std::optional<QString> downloadLink;

    // Each field takes the first of its keys that is present and not null, and only that one:
    // a value there that is not text reads as "" even when a later key holds text. A payload
    // that is not an object reads as an empty one.
    [[nodiscard]] static SettingsResponseModel fromJson(const Json& payload);

    bool operator==(const SettingsResponseModel&) const = default;
};
