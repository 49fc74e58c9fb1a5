#pragma once

#include "locations_state.h"

#include "core/network/api_result.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <memory>
#include <optional>

class GetCitiesUseCase;
class GetCountriesUseCase;
class GetSchoolsUseCase;
class GetZonesUseCase;

// State holder of the location cascade: loads each level and drops every answer that a newer
// choice has overtaken. One per use (a registry factory), closed by its owner; after close()
// nothing more is published, even by loads already on their way.
class LocationsCubit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its host element")
    Q_PROPERTY(LocationsState state READ state NOTIFY stateChanged)
public:
    LocationsCubit(std::shared_ptr<GetCountriesUseCase> getCountries,
                   std::shared_ptr<GetCitiesUseCase> getCities,
                   std::shared_ptr<GetZonesUseCase> getZones,
                   std::shared_ptr<GetSchoolsUseCase> getSchools, QObject* parent = nullptr);
    ~LocationsCubit() override;

    [[nodiscard]] const LocationsState& state() const { return m_state; }
    [[nodiscard]] bool isClosed() const { return m_closed; }
    Q_INVOKABLE void close() { m_closed = true; }

    // Countries, then the cities, zones and schools of the ids given, each awaited before the
    // next. The chain stops as soon as the user changes a level it has still to load.
    QCoro::Task<> init(std::optional<qint64> countryId = std::nullopt,
                       std::optional<qint64> cityId = std::nullopt,
                       std::optional<qint64> zoneId = std::nullopt);
    QCoro::Task<> loadCountries();
    QCoro::Task<> loadCities(qint64 countryId);
    QCoro::Task<> loadZones(qint64 cityId);
    QCoro::Task<> loadSchools(qint64 zoneId);
    Q_INVOKABLE void clearCities();
    Q_INVOKABLE void clearZones();
    Q_INVOKABLE void clearSchools();

    // For QML: an id is a number, or null/undefined for none.
    Q_INVOKABLE void start(const QVariant& countryId, const QVariant& cityId,
                           const QVariant& zoneId);
    Q_INVOKABLE void reloadCountries();
    Q_INVOKABLE void chooseCountry(const QVariant& countryId);
    Q_INVOKABLE void chooseCity(const QVariant& cityId);
    Q_INVOKABLE void chooseZone(const QVariant& zoneId);

Q_SIGNALS:
    void stateChanged();

private:
    // The loads themselves; the public operations add that the user changed the cascade.
    QCoro::Task<> fetchCountries();
    QCoro::Task<> fetchCities(qint64 countryId);
    QCoro::Task<> fetchZones(qint64 cityId);
    QCoro::Task<> fetchSchools(qint64 zoneId);
    void emitState(LocationsState state);

    std::shared_ptr<GetCountriesUseCase> m_getCountries;
    std::shared_ptr<GetCitiesUseCase> m_getCities;
    std::shared_ptr<GetZonesUseCase> m_getZones;
    std::shared_ptr<GetSchoolsUseCase> m_getSchools;

    LocationsState m_state;
    // Raised by every load or clear of a level; an answer publishes only while the counter of
    // its level still has the value its load set.
    quint64 m_countriesGeneration = 0;
    quint64 m_citiesGeneration = 0;
    quint64 m_zonesGeneration = 0;
    quint64 m_schoolsGeneration = 0;
    // Raised by init and by every choice or clear of a parent: init's chain goes on only while
    // it still holds the value init set.
    quint64 m_chainGeneration = 0;
    bool m_closed = false;
};
