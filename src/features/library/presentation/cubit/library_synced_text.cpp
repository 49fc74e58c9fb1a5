/*
 * Turns an optional last-sync time into a localized line by choosing minutes, hours or days from
 * the elapsed whole minutes. The chosen count is written into the {time} placeholder of the
 * libraryLastSynced text.
 */
#include "library_synced_text.h"

#include "core/localization/app_localizations.h"

QString librarySyncedText(const std::optional<QDateTime>& syncedAt, const QDateTime& now,
                          SupportedLocale locale) {
    if (!syncedAt || !syncedAt->isValid()) {
        return {};
    }
    const auto texts = AppLocalizations::forLocale(locale);
    // Whole minutes are truncated and clamped at zero, so a stamp ahead of now reads as just now;
    // for example, 150 seconds gives 2.
    const qint64 minutes = std::max<qint64>(0, syncedAt->secsTo(now) / 60);
    const qint64 hours = minutes / 60;
    QString ago;
    if (minutes < 1) {
        ago = texts->text(QStringLiteral("libraryJustNow"));
    } else if (minutes < 60) {
        ago = texts->pluralInLocalDigits(QStringLiteral("libraryMinutesAgo"), minutes);
    } else if (hours < 24) {
        ago = texts->pluralInLocalDigits(QStringLiteral("libraryHoursAgo"), hours);
    } else {
        // Whole days are truncated, so 50 hours gives 2.
        ago = texts->pluralInLocalDigits(QStringLiteral("libraryDaysAgo"), hours / 24);
    }
    return texts->text(QStringLiteral("libraryLastSynced")).replace(QStringLiteral("{time}"), ago);
}
