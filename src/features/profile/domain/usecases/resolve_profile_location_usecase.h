#pragma once

#include "features/auth/domain/repositories/locations_repository.h"
#include "features/profile/domain/entities/profile_entity.h"
#include "features/profile/domain/entities/profile_location.h"
#include "features/profile/domain/repositories/profile_location_name_cache.h"

#include <memory>

// Turns one of the profile's place ids into its name: from the location lists when they load
// (remembering the name), else from the names remembered before. Never fails.
class ResolveProfileLocationUseCase {
public:
    ResolveProfileLocationUseCase(std::shared_ptr<LocationsRepository> locations,
                                  std::shared_ptr<ProfileLocationNameCache> cache);
    virtual ~ResolveProfileLocationUseCase() = default;

    virtual QCoro::Task<ProfileFieldValue> resolve(ProfileLocationField field,
                                                   std::optional<qint64> cityId,
                                                   std::optional<qint64> countryId,
                                                   std::optional<qint64> schoolId,
                                                   std::optional<qint64> zoneId);
    QCoro::Task<ProfileFieldValue> resolveFor(ProfileLocationField field,
                                              const ProfileEntity& profile) {
        return resolve(field, profile.cityId, profile.countryId, profile.schoolId, profile.zoneId);
    }

private:
    std::shared_ptr<LocationsRepository> m_locations;
    std::shared_ptr<ProfileLocationNameCache> m_cache;
};
