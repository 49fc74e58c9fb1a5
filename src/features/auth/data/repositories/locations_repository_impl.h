#pragma once

#include "features/auth/data/repositories/shared_request.h"
#include "features/auth/domain/repositories/locations_repository.h"

#include <QHash>

#include <functional>
#include <memory>

class LocationsRemoteDatasource;

// Keeps every successful list for the life of the process (empty lists included) and never a
// failure, so a failed list is asked for again. Callers asking for a list that is already on its
// way share that one request.
class LocationsRepositoryImpl : public LocationsRepository {
public:
    explicit LocationsRepositoryImpl(std::shared_ptr<LocationsRemoteDatasource> remote);

    QCoro::Task<ApiResult<QList<LocationEntity>>> getCountries() override;
    QCoro::Task<ApiResult<QList<LocationEntity>>> getCities(qint64 countryId) override;
    QCoro::Task<ApiResult<QList<LocationEntity>>> getZones(qint64 cityId) override;
    QCoro::Task<ApiResult<QList<SchoolEntity>>> getSchools(qint64 zoneId) override;
    QCoro::Task<ApiResult<QList<SchoolEntity>>> getAllSchools() override;

private:
    using Locations = QList<LocationEntity>;
    using Schools = QList<SchoolEntity>;

    QCoro::Task<ApiResult<Locations>>
    cachedLocations(QString key, std::function<QCoro::Task<Locations>()> fetch);

    std::shared_ptr<LocationsRemoteDatasource> m_remote;
    QHash<QString, Locations> m_locations;
    QHash<QString, std::shared_ptr<SharedRequest<Locations>>> m_pendingLocations;
    std::optional<Schools> m_schools;
    std::shared_ptr<SharedRequest<Schools>> m_pendingSchools;
};
