#pragma once

#include "features/auth/domain/entities/location_entity.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <optional>

// The status of one level of the location cascade, named from QML as LocationStatus.Loading.
namespace LocationStatus {
Q_NAMESPACE
QML_NAMED_ELEMENT(LocationStatus)

enum class Kind {
    Initial, // nothing asked for yet (or reset because the parent changed)
    Loading, // the list is on its way
    Success, // items to choose from
    Empty,   // the server lists nothing here
    Error,   // the list could not be loaded; errorMessage says why
};
Q_ENUM_NS(Kind)

} // namespace LocationStatus

using LocationsStatus = LocationStatus::Kind;

// One level of the cascade. Items only in `success`, errorMessage only in `error`.
template <class T> struct LocationLevelState {
    LocationsStatus status = LocationsStatus::Initial;
    QList<T> items;
    QString errorMessage;

    [[nodiscard]] static LocationLevelState loading() { return {LocationsStatus::Loading, {}, {}}; }

    bool operator==(const LocationLevelState&) const = default;
};

// The four levels of the location cascade. For QML each level is a map: status (a
// LocationStatus.Kind), items ([{ value, label }]) and errorMessage.
struct LocationsState {
    Q_GADGET
    QML_VALUE_TYPE(locationsState)
    Q_PROPERTY(QVariantMap countries READ countriesForQml CONSTANT)
    Q_PROPERTY(QVariantMap cities READ citiesForQml CONSTANT)
    Q_PROPERTY(QVariantMap zones READ zonesForQml CONSTANT)
    Q_PROPERTY(QVariantMap schools READ schoolsForQml CONSTANT)
public:
    LocationLevelState<LocationEntity> countries;
    LocationLevelState<LocationEntity> cities;
    LocationLevelState<LocationEntity> zones;
    LocationLevelState<SchoolEntity> schools;

    [[nodiscard]] LocationsState
    copyWith(std::optional<LocationLevelState<LocationEntity>> countries = std::nullopt,
             std::optional<LocationLevelState<LocationEntity>> cities = std::nullopt,
             std::optional<LocationLevelState<LocationEntity>> zones = std::nullopt,
             std::optional<LocationLevelState<SchoolEntity>> schools = std::nullopt) const;

    [[nodiscard]] QVariantMap countriesForQml() const;
    [[nodiscard]] QVariantMap citiesForQml() const;
    [[nodiscard]] QVariantMap zonesForQml() const;
    [[nodiscard]] QVariantMap schoolsForQml() const;

    bool operator==(const LocationsState&) const = default;
};

[[nodiscard]] QString locationsStatusName(LocationsStatus status);
