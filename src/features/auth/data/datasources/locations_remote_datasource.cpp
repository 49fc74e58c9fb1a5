/*
 * Fetches the country, city, zone and school lists over the shared ApiConsumer. Each getter awaits
 * one GET, passes the answer through ApiEnvelope::unwrap and hands the result to the matching
 * model reader, which builds the entities. The getters keep no state between calls, so a caller
 * holding a parent id can ask for cities or zones directly.
 */
#include "features/auth/data/datasources/locations_remote_datasource.h"

#include "core/network/api_consumer.h"
#include "core/network/api_envelope.h"
#include "features/auth/data/models/location_model.h"

// The id is inserted as decimal text, e.g. country 42 gives "/api/countries/42/cities".
QString LocationsRemoteDatasource::citiesPath(qint64 countryId) {
    return QStringLiteral("/api/countries/%1/cities").arg(countryId);
}

QString LocationsRemoteDatasource::zonesPath(qint64 cityId) {
    // Zones are fetched from the server's regions path, e.g. city 7 gives "/api/cities/7/regions".
    return QStringLiteral("/api/cities/%1/regions").arg(cityId);
}

LocationsRemoteDatasource::LocationsRemoteDatasource(std::shared_ptr<ApiConsumer> api)
    : m_api(std::move(api)) {}

QCoro::Task<QList<LocationEntity>> LocationsRemoteDatasource::getCountries() {
    auto request = m_api->get(countriesPath);
    const Json answer = co_await std::move(request);
    // The level tells the reader which id keys to try, so each getter passes its own level.
    co_return LocationModel::listFromJson(ApiEnvelope::unwrap(answer), LocationLevel::country);
}

QCoro::Task<QList<LocationEntity>> LocationsRemoteDatasource::getCities(qint64 countryId) {
    auto request = m_api->get(citiesPath(countryId));
    const Json answer = co_await std::move(request);
    co_return LocationModel::listFromJson(ApiEnvelope::unwrap(answer), LocationLevel::city);
}

QCoro::Task<QList<LocationEntity>> LocationsRemoteDatasource::getZones(qint64 cityId) {
    auto request = m_api->get(zonesPath(cityId));
    const Json answer = co_await std::move(request);
    co_return LocationModel::listFromJson(ApiEnvelope::unwrap(answer), LocationLevel::zone);
}

QCoro::Task<QList<SchoolEntity>> LocationsRemoteDatasource::getSchools() {
    auto request = m_api->get(schoolsPath);
    const Json answer = co_await std::move(request);
    co_return SchoolModel::listFromJson(ApiEnvelope::unwrap(answer));
}
