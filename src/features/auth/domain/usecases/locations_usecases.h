/*
 * Wraps the location repository in one use case per level of the cascade: country, city, zone,
 * school. Each keeps a shared repository and returns its task as is, so caching and error handling
 * stay in the repository, and results arrive as ApiResult values, never as exceptions.
 */
#pragma once

#include "features/auth/domain/repositories/locations_repository.h"

#include <memory>

// The four lists of the location cascade, each forwarded unchanged to the repository.

class GetCountriesUseCase {
public:
    explicit GetCountriesUseCase(std::shared_ptr<LocationsRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<ApiResult<QList<LocationEntity>>> call() { return m_repository->getCountries(); }

private:
    std::shared_ptr<LocationsRepository> m_repository;
};

class GetCitiesUseCase {
public:
    explicit GetCitiesUseCase(std::shared_ptr<LocationsRepository> repository)
        : m_repository(std::move(repository)) {}
    // The id is the country the user picked; the answer lists that country's cities.
    QCoro::Task<ApiResult<QList<LocationEntity>>> call(qint64 countryId) {
        return m_repository->getCities(countryId);
    }

private:
    std::shared_ptr<LocationsRepository> m_repository;
};

class GetZonesUseCase {
public:
    explicit GetZonesUseCase(std::shared_ptr<LocationsRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<ApiResult<QList<LocationEntity>>> call(qint64 cityId) {
        return m_repository->getZones(cityId);
    }

private:
    std::shared_ptr<LocationsRepository> m_repository;
};

class GetSchoolsUseCase {
public:
    explicit GetSchoolsUseCase(std::shared_ptr<LocationsRepository> repository)
        : m_repository(std::move(repository)) {}
    // Takes a region (zone) id, the same id that SchoolEntity::zoneId holds, not a city id.
    QCoro::Task<ApiResult<QList<SchoolEntity>>> call(qint64 zoneId) {
        return m_repository->getSchools(zoneId);
    }

private:
    std::shared_ptr<LocationsRepository> m_repository;
};
