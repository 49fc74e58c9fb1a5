#pragma once

#include "core/localization/supported_locale.h"

#include <QString>

// The sentence an error state shows for a failure. Only a bad request shows the server's own
// message (when it is not blank); every other kind has a fixed text, so server details never
// reach the user.
namespace FailureL10n {
// `kind` is the index of the failure kind: 0 network, 1 badRequest, 2 unauthorized, 3 server,
// 4 unknown. Any other index reads as unknown.
[[nodiscard]] QString errorStateText(SupportedLocale locale, int kind, const QString& message);
} // namespace FailureL10n
