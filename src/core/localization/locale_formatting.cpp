/*
 * Formats numbers and picks plural categories through ICU for the bare language of a supported
 * locale. Each call builds a fresh ICU formatter or rule set. When ICU cannot supply one, the code
 * falls back to Qt's plain ASCII formatting, or to a simple one/other rule for plurals.
 */
#include "core/localization/locale_formatting.h"

#include "core/utils/log_categories.h"

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <QDebug>

#include <algorithm>
#include <memory>

namespace {

icu::Locale icuLocale(SupportedLocale locale) {
    // The bare language, as the locale of a supported value has no country.
    return icu::Locale(SupportedLocales::name(locale).toLatin1().constData());
}

QString fromIcu(const icu::UnicodeString& text) {
    // ICU and QString both hold UTF-16, so the buffer is copied one unit at a time.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString formatWithPattern(SupportedLocale locale, const char* pattern, double value) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(icuLocale(locale), status));
    // Only a DecimalFormat accepts a pattern. The fallback writes ASCII digits with no decimals,
    // so 1.5 becomes "2" even under the "0.#" pattern.
    auto* decimal = dynamic_cast<icu::DecimalFormat*>(format.get());
    if (U_FAILURE(status) || decimal == nullptr) {
        qCWarning(lcLocale) << "no decimal format for" << SupportedLocales::name(locale);
        return QString::number(value, 'f', 0);
    }
    decimal->applyPattern(icu::UnicodeString::fromUTF8(pattern), status);
    icu::UnicodeString out;
    decimal->format(value, out);
    return fromIcu(out);
}

} // namespace

namespace LocaleFormatting {

QString percent(SupportedLocale locale, double value) {
    // NaN and infinity count as 0. For example, 150 gives 1.0 ("100%") and -5 gives 0 ("0%").
    const double fraction = std::clamp(std::isfinite(value) ? value / 100.0 : 0.0, 0.0, 1.0);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createPercentInstance(icuLocale(locale), status));
    if (U_FAILURE(status) || !format) {
        return QString::number(qRound(fraction * 100)) + QLatin1Char('%');
    }
    icu::UnicodeString out;
    format->format(fraction, out);
    return fromIcu(out);
}

QString integer(SupportedLocale locale, qint64 value) {
    return formatWithPattern(locale, "0", double(value));
}

QString fileSize(qint64 bytes, SupportedLocale locale) {
    static const char* const units[] = {"B", "KB", "MB", "GB"};
    double value = bytes < 0 ? 0.0 : static_cast<double>(bytes);
    int unit = 0;
    // Binary steps stop at GB, so 5 TB stays as "5120 GB".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    // Bytes and values of 100 or more are whole; below that there is at most one decimal. For
    // example, 1536 gives "1.5 KB", 150000 gives "146 KB" and 1023 gives "1023 B".
    const char* pattern = (value >= 100.0 || unit == 0) ? "0" : "0.#";
    return formatWithPattern(locale, pattern, value) + QLatin1Char(' ') +
           QLatin1String(units[unit]);
}

QString pluralCategory(SupportedLocale locale, qint64 count) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icuLocale(locale), status));
    if (U_FAILURE(status) || !rules) {
        return count == 1 ? QStringLiteral("one") : QStringLiteral("other");
    }
    return fromIcu(rules->select(static_cast<double>(count)));
}

} // namespace LocaleFormatting
