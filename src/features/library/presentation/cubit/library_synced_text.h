#pragma once

#include "core/localization/supported_locale.h"

#include <QDateTime>
#include <QString>

#include <optional>

// "Last synced 5m ago" in the interface language, with its plural forms and digits; empty when
// the library was never synced. A time ahead of `now` (a clock set back) reads as just now.
[[nodiscard]] QString librarySyncedText(const std::optional<QDateTime>& syncedAt,
                                        const QDateTime& now, SupportedLocale locale);
