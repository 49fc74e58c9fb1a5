/*
 * Gives each place field the lowercase name that prefixes the name cache's member keys.
 */
#include "features/profile/domain/entities/profile_location.h"

QString ProfileLocationFields::name(ProfileLocationField field) {
    switch (field) {
    case ProfileLocationField::country:
        return QStringLiteral("country");
    case ProfileLocationField::city:
        return QStringLiteral("city");
    case ProfileLocationField::zone:
        return QStringLiteral("zone");
    case ProfileLocationField::school:
        return QStringLiteral("school");
    }
    // Reached only for a value outside the four enumerators, and it yields an empty text.
    return {};
}
