#pragma once

#include "core/network/api_result.h"
#include "features/auth/domain/entities/location_entity.h"

#include <QCoro/QCoroTask>
#include <QList>

// The location lists, each fetched once per process when it succeeds. Never throws.
class LocationsRepository {
public:
    virtual ~LocationsRepository() = default;

    virtual QCoro::Task<ApiResult<QList<LocationEntity>>> getCountries() = 0;
    virtual QCoro::Task<ApiResult<QList<LocationEntity>>> getCities(qint64 countryId) = 0;
    virtual QCoro::Task<ApiResult<QList<LocationEntity>>> getZones(qint64 cityId) = 0;
    // The schools of one region, in the server's order.
    virtual QCoro::Task<ApiResult<QList<SchoolEntity>>> getSchools(qint64 zoneId) = 0;
    virtual QCoro::Task<ApiResult<QList<SchoolEntity>>> getAllSchools() = 0;
};
