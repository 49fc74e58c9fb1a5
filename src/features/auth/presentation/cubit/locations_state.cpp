/*
 * Builds new LocationsState values by replacing only chosen levels, and turns each level into the
 * QVariantMap form that QML reads. copyWith copies the whole state and overwrites only the levels
 * passed as non-nullopt, so a caller resets a level by passing an empty LocationLevelState and
 * keeps it by passing nullopt.
 */
#include "locations_state.h"

#include <QVariantList>

namespace {
// Each item becomes { value: id, label }, and status is sent as the int of LocationStatus.Kind, so
// QML compares it with values such as LocationStatus.Loading.
template <class T> QVariantMap levelForQml(const LocationLevelState<T>& level) {
    QVariantList items;
    items.reserve(level.items.size());
    for (const T& item : level.items) {
        items.append(
            QVariantMap{{QStringLiteral("value"), item.id}, {QStringLiteral("label"), item.label}});
    }
    return {{QStringLiteral("status"), QVariant::fromValue(int(level.status))},
            {QStringLiteral("items"), items},
            {QStringLiteral("errorMessage"), level.errorMessage}};
}
} // namespace

QString locationsStatusName(LocationsStatus status) {
    switch (status) {
    case LocationsStatus::Initial:
        return QStringLiteral("initial");
    case LocationsStatus::Loading:
        return QStringLiteral("loading");
    case LocationsStatus::Success:
        return QStringLiteral("success");
    case LocationsStatus::Empty:
        return QStringLiteral("empty");
    case LocationsStatus::Error:
        return QStringLiteral("error");
    }
    // Reached only for a value outside the listed enumerators, for example one cast from an
    // out-of-range int; such a value reads as initial.
    return QStringLiteral("initial");
}

LocationsState
LocationsState::copyWith(std::optional<LocationLevelState<LocationEntity>> countries,
                         std::optional<LocationLevelState<LocationEntity>> cities,
                         std::optional<LocationLevelState<LocationEntity>> zones,
                         std::optional<LocationLevelState<SchoolEntity>> schools) const {
    LocationsState next = *this;
    if (countries) {
        next.countries = std::move(*countries);
    }
    if (cities) {
        next.cities = std::move(*cities);
    }
    if (zones) {
        next.zones = std::move(*zones);
    }
    if (schools) {
        next.schools = std::move(*schools);
    }
    return next;
}

QVariantMap LocationsState::countriesForQml() const {
    return levelForQml(countries);
}
QVariantMap LocationsState::citiesForQml() const {
    return levelForQml(cities);
}
QVariantMap LocationsState::zonesForQml() const {
    return levelForQml(zones);
}
QVariantMap LocationsState::schoolsForQml() const {
    return levelForQml(schools);
}
