/*
 * Maps the signed-in account to what the profile screen shows. Every field is copied unchanged
 * except the user name, which is normalized for display.
 */
#include "features/profile/domain/entities/profile_entity.h"

ProfileEntity ProfileEntity::fromAccount(const UserAccountEntity& account) {
    return {.fullName = account.fullName,
            .username = displayUsername(account.username),
            .email = account.email,
            .role = account.role,
            .countryId = account.countryId,
            .cityId = account.cityId,
            .zoneId = account.zoneId,
            .schoolId = account.schoolId};
}

QString ProfileEntity::displayUsername(const QString& username) {
    QString trimmed = username.trimmed();
    // For example, "  reader " gives "@reader", "@reader" stays as it is, and blank input gives an
    // empty text.
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('@'))) {
        return trimmed;
    }
    return QLatin1Char('@') + trimmed;
}
