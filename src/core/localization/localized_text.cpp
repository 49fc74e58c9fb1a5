#include "core/localization/localized_text.h"

// Picks the part of the requested language, trimmed; when it is blank, the other part, trimmed.
// When both are blank the result is an empty string.
QString LocalizedText::resolve(SupportedLocale locale) const {
    const QString& preferred = locale == SupportedLocale::ar ? ar : en;
    const QString& other = locale == SupportedLocale::ar ? en : ar;
    const QString first = preferred.trimmed();
    return first.isEmpty() ? other.trimmed() : first;
}

bool LocalizedText::isEmpty() const {
    return en.trimmed().isEmpty() && ar.trimmed().isEmpty();
}
