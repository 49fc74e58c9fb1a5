/*
 * Maps between the two-value language enum and language names, Qt locales and stored text; every
 * value other than ar is treated as en.
 */
#include "core/localization/supported_locale.h"

namespace SupportedLocales {

QString name(SupportedLocale locale) {
    return locale == SupportedLocale::ar ? QStringLiteral("ar") : QStringLiteral("en");
}

QLocale locale(SupportedLocale locale) {
    return locale == SupportedLocale::ar ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                         : QLocale(QLocale::English, QLocale::UnitedStates);
}

bool isRightToLeft(SupportedLocale locale) {
    return locale == SupportedLocale::ar;
}

SupportedLocale fromLocale(const QLocale& locale) {
    // QLocale::name is "language_territory", so "ar_EG" gives "ar" and the territory is ignored.
    const QString code = locale.name().section(QLatin1Char('_'), 0, 0);
    return code == QLatin1String("ar") ? SupportedLocale::ar : SupportedLocale::en;
}

SupportedLocale fromStorage(const std::optional<QString>& text) {
    if (!text) {
        return SupportedLocale::en;
    }
    const QString trimmed = text->trimmed();
    // The match is case-sensitive: "AR" gives en.
    return trimmed == QLatin1String("ar") ? SupportedLocale::ar : SupportedLocale::en;
}

} // namespace SupportedLocales
