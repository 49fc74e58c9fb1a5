#pragma once

#include "features/auth/domain/entities/location_entity.h"

#include <QList>
#include <QObject>
#include <QVariantMap>

#include <optional>

enum class LocationsStatus {
    initial, // nothing asked for yet (or reset because the parent changed)
    loading, // the list is on its way
    success, // items to choose from
    empty,   // the server lists nothing here
    error,   // the list could not be loaded; errorMessage says why
};

// One level of the cascade. Items only in `success`, errorMessage only in `error`.
template <class T> struct LocationLevelState {
    LocationsStatus status = LocationsStatus::initial;
    QList<T> items;
    QString errorMessage;

    [[nodiscard]] static LocationLevelState loading() { return {LocationsStatus::loading, {}, {}}; }

    bool operator==(const LocationLevelState&) const = default;
};

// The four levels of the location cascade. For QML each level is a map: status (the status's
// name), items ([{ value, label }]) and errorMessage.
struct LocationsState {
    Q_GADGET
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
