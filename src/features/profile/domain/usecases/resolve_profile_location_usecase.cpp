/*
 * Turns one profile place id into a ProfileFieldValue. resolve picks the field's id and, for city
 * and zone, the parent id that chooses which list to fetch. It loads that list from
 * LocationsRepository and finds the id by a linear scan. A name found in a loaded list is written
 * to ProfileLocationNameCache before it is returned. When the list cannot be loaded, the cache is
 * read instead, and only a miss there gives loadFailed.
 */
#include "features/profile/domain/usecases/resolve_profile_location_usecase.h"

namespace {

// Returns the first match and nullopt on an empty list or no match; for entries with ids 3, 7, 7,
// id 7 gives the first 7's name.
template <class Entry> std::optional<LocalizedText> nameIn(const QList<Entry>& entries, qint64 id) {
    for (const Entry& entry : entries) {
        if (entry.id == id) {
            return entry.name;
        }
    }
    return std::nullopt;
}

} // namespace

ResolveProfileLocationUseCase::ResolveProfileLocationUseCase(
    std::shared_ptr<LocationsRepository> locations, std::shared_ptr<ProfileLocationNameCache> cache)
    : m_locations(std::move(locations))
    , m_cache(std::move(cache)) {}

QCoro::Task<ProfileFieldValue> ResolveProfileLocationUseCase::resolve(
    ProfileLocationField field, std::optional<qint64> cityId, std::optional<qint64> countryId,
    std::optional<qint64> schoolId, std::optional<qint64> zoneId) {
    std::optional<qint64> id;
    std::optional<qint64> parent;
    bool hasParent = false;
    switch (field) {
    case ProfileLocationField::country:
        id = countryId;
        break;
    case ProfileLocationField::city:
        id = cityId;
        parent = countryId;
        hasParent = true;
        break;
    case ProfileLocationField::zone:
        id = zoneId;
        parent = cityId;
        hasParent = true;
        break;
    case ProfileLocationField::school:
        id = schoolId;
        break;
    }
    if (!id) {
        co_return ProfileFieldValue::notProvided();
    }
    // City needs a country id and zone needs a city id to pick their list; without the parent the
    // field is notFound, not notProvided, because its own id is set.
    if (hasParent && !parent) {
        co_return ProfileFieldValue::notFound();
    }

    bool loaded = false;
    std::optional<LocalizedText> found;
    try {
        if (field == ProfileLocationField::school) {
            auto request = m_locations->getAllSchools();
            const auto schools = co_await std::move(request);
            if (schools.isSuccess()) {
                loaded = true;
                found = nameIn(schools.data(), *id);
            }
        } else {
            auto request = field == ProfileLocationField::country ? m_locations->getCountries()
                           : field == ProfileLocationField::city  ? m_locations->getCities(*parent)
                                                                  : m_locations->getZones(*parent);
            const auto places = co_await std::move(request);
            if (places.isSuccess()) {
                loaded = true;
                found = nameIn(places.data(), *id);
            }
        }
    } catch (...) {
        // The repository never throws; should it, the list counts as not loaded.
        loaded = false;
    }

    // A loaded list decides alone: an id missing from it, or one with an empty name, is notFound
    // and the cache is not read.
    if (loaded) {
        if (!found || found->isEmpty()) {
            co_return ProfileFieldValue::notFound();
        }
        auto writing = m_cache->write(field, *id, *found);
        co_await std::move(writing);
        co_return ProfileFieldValue::resolved(*found);
    }
    if (const auto cached = m_cache->read(field, *id)) {
        co_return ProfileFieldValue::resolved(*cached);
    }
    co_return ProfileFieldValue::loadFailed();
}
