#pragma once

#include "core/localization/supported_locale.h"

#include <QString>

// Numbers as the language writes them (ICU, CLDR data). The language tag of the locale decides
// the symbols: "ar" writes Arabic-Indic digits, as the Egyptian Arabic of the interface expects.
namespace LocaleFormatting {
// `value` is a percentage (0 to 100): divided by 100, clamped to 0..1, standard percent pattern.
[[nodiscard]] QString percent(SupportedLocale locale, double value);
// A whole number in the language's digits, without grouping ("12", "١٢").
[[nodiscard]] QString integer(SupportedLocale locale, qint64 value);
// Bytes in B, KB, MB or GB (binary steps, at most GB); one decimal below 100 once divided.
[[nodiscard]] QString fileSize(qint64 bytes, SupportedLocale locale);
// The CLDR plural category of a count in the language: "zero", "one", "two", "few", "many" or
// "other".
[[nodiscard]] QString pluralCategory(SupportedLocale locale, qint64 count);
} // namespace LocaleFormatting
