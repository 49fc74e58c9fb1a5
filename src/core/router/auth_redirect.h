#pragma once

#include <QString>

#include <optional>

// The one redirect rule: signed-out users stay on the public screens, signed-in users stay off
// the sign-in screens, and the sign-in and registration screens need a valid role.
[[nodiscard]] std::optional<QString> authRedirect(bool isSignedIn, const QString& path,
                                                  const std::optional<QString>& roleQuery);
