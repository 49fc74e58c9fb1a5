/*
 * Serves the country, city, zone and school lists from LocationsRemoteDatasource with an in-memory
 * cache and shared in-flight requests. Location lists are keyed by strings such as "countries",
 * "cities:<countryId>" and "zones:<cityId>". Schools are fetched once as a full list, and
 * getSchools filters it by zone. Each call tries the cache, then joins a pending SharedRequest for
 * its key, and only otherwise fetches. It registers its pending request before awaiting, so later
 * callers join it.
 */
#include "features/auth/data/repositories/locations_repository_impl.h"

#include "features/auth/data/datasources/locations_remote_datasource.h"

namespace {

// Runs a fetch and turns whatever it throws into a failure.
template <class T> QCoro::Task<ApiResult<T>> guarded(std::function<QCoro::Task<T>()> fetch) {
    // The fetch is invoked inside try, so a throw while creating the task also becomes a failure,
    // and nothing escapes this coroutine.
    try {
        auto request = fetch();
        T list = co_await std::move(request);
        co_return ApiResult<T>::success(std::move(list));
    } catch (...) {
        co_return ApiResult<T>::fromException(std::current_exception());
    }
}
} // namespace

LocationsRepositoryImpl::LocationsRepositoryImpl(std::shared_ptr<LocationsRemoteDatasource> remote)
    : m_remote(std::move(remote)) {}

QCoro::Task<ApiResult<QList<LocationEntity>>>
LocationsRepositoryImpl::cachedLocations(QString key,
                                         std::function<QCoro::Task<Locations>()> fetch) {
    if (const auto cached = m_locations.constFind(key); cached != m_locations.constEnd()) {
        co_return ApiResult<Locations>::success(*cached);
    }
    // value() yields a null pointer when no request for this key is pending.
    if (auto pending = m_pendingLocations.value(key)) {
        auto wait = SharedRequest<Locations>::wait(std::move(pending));
        co_return co_await std::move(wait);
    }
    auto pending = std::make_shared<SharedRequest<Locations>>();
    // Registered before the await, so a second call during the fetch waits on it instead of
    // fetching again.
    m_pendingLocations.insert(key, pending);
    auto request = guarded<Locations>(std::move(fetch));
    ApiResult<Locations> result = co_await std::move(request);
    // Only successes are cached. An empty list is cached too, but a failure leaves the key unset,
    // so the next call retries.
    if (result.isSuccess()) {
        m_locations.insert(key, result.data());
    }
    // Removed before finish(): any caller arriving afterwards hits the cache on success or starts
    // a fresh fetch on failure. Waiters receive this same result, failure included.
    m_pendingLocations.remove(key);
    pending->finish(result);
    co_return result;
}

QCoro::Task<ApiResult<QList<LocationEntity>>> LocationsRepositoryImpl::getCountries() {
    auto remote = m_remote;
    return cachedLocations(QStringLiteral("countries"),
                           [remote] { return remote->getCountries(); });
}

QCoro::Task<ApiResult<QList<LocationEntity>>> LocationsRepositoryImpl::getCities(qint64 countryId) {
    auto remote = m_remote;
    // For example, countryId 42 gives "cities:42", which is kept apart from "zones:42".
    return cachedLocations(QStringLiteral("cities:%1").arg(countryId),
                           [remote, countryId] { return remote->getCities(countryId); });
}

QCoro::Task<ApiResult<QList<LocationEntity>>> LocationsRepositoryImpl::getZones(qint64 cityId) {
    auto remote = m_remote;
    return cachedLocations(QStringLiteral("zones:%1").arg(cityId),
                           [remote, cityId] { return remote->getZones(cityId); });
}

QCoro::Task<ApiResult<QList<SchoolEntity>>> LocationsRepositoryImpl::getAllSchools() {
    if (m_schools) {
        co_return ApiResult<Schools>::success(*m_schools);
    }
    // Same pattern as cachedLocations, with one slot instead of a keyed hash.
    if (auto pending = m_pendingSchools) {
        auto wait = SharedRequest<Schools>::wait(std::move(pending));
        co_return co_await std::move(wait);
    }
    auto pending = std::make_shared<SharedRequest<Schools>>();
    m_pendingSchools = pending;
    auto remote = m_remote;
    auto request = guarded<Schools>([remote] { return remote->getSchools(); });
    ApiResult<Schools> result = co_await std::move(request);
    if (result.isSuccess()) {
        m_schools = result.data();
    }
    m_pendingSchools.reset();
    pending->finish(result);
    co_return result;
}

QCoro::Task<ApiResult<QList<SchoolEntity>>> LocationsRepositoryImpl::getSchools(qint64 zoneId) {
    auto all = getAllSchools();
    const ApiResult<Schools> result = co_await std::move(all);
    // A failure of the full list is passed on unchanged.
    if (result.isFailure()) {
        co_return result;
    }
    Schools inZone;
    // A zone with no schools gives an empty success, not a failure.
    for (const SchoolEntity& school : result.data()) {
        if (school.zoneId == zoneId) {
            inZone.append(school);
        }
    }
    co_return ApiResult<Schools>::success(std::move(inZone));
}
