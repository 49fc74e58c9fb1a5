/*
 * Chooses the sentence an error state shows: a fixed text from the language's table for each
 * failure kind, and the server's own message only for a bad request that carries a non-blank one.
 */
#include "core/localization/failure_l10n.h"

#include "core/localization/app_localizations.h"

namespace FailureL10n {

QString errorStateText(SupportedLocale locale, int kind, const QString& message) {
    const auto table = AppLocalizations::forLocale(locale);
    switch (kind) {
    case 0:
        return table->text(QStringLiteral("errorNetwork"));
    case 1:
        // The message is returned untrimmed; a blank one falls through to errorGeneric.
        if (!message.trimmed().isEmpty()) {
            return message;
        }
        break;
    case 2:
        return table->text(QStringLiteral("errorSessionExpired"));
    case 3:
        return table->text(QStringLiteral("errorServer"));
    default:
        break;
    }
    return table->text(QStringLiteral("errorGeneric"));
}

} // namespace FailureL10n
