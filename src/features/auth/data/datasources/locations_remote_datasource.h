#pragma once

#include "features/auth/domain/entities/location_entity.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

class ApiConsumer;

// The four lists of the location cascade. Errors arrive as thrown Failures; an answer without a
// recognisable list is an empty list.
class LocationsRemoteDatasource {
public:
    static inline const QString countriesPath = QStringLiteral("/api/countries");
    static inline const QString schoolsPath = QStringLiteral("/api/schools");
    [[nodiscard]] static QString citiesPath(qint64 countryId);
    [[nodiscard]] static QString zonesPath(qint64 cityId);

    explicit LocationsRemoteDatasource(std::shared_ptr<ApiConsumer> api);

    QCoro::Task<QList<LocationEntity>> getCountries();
    QCoro::Task<QList<LocationEntity>> getCities(qint64 countryId);
    QCoro::Task<QList<LocationEntity>> getZones(qint64 cityId);
    // Every school of every region.
    QCoro::Task<QList<SchoolEntity>> getSchools();

private:
    std::shared_ptr<ApiConsumer> m_api;
};
