#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// The two interface languages, in this order; the name of a value is its language code.
enum class SupportedLocale { en, ar };

namespace SupportedLocales {
[[nodiscard]] QString name(SupportedLocale locale);
[[nodiscard]] QLocale locale(SupportedLocale locale);
[[nodiscard]] bool isRightToLeft(SupportedLocale locale);
// The value whose name equals the locale's language code; en when none does.
[[nodiscard]] SupportedLocale fromLocale(const QLocale& locale);
// Trimmed; absent or empty gives en; otherwise the exact name, en when none matches.
[[nodiscard]] SupportedLocale fromStorage(const std::optional<QString>& text);
} // namespace SupportedLocales
