#pragma once

#include "core/utils/json.h"
#include "features/auth/domain/entities/location_entity.h"

#include <QList>

#include <optional>

// Which list a location record came from: a record's id is read from its own level's keys only,
// so a city without "id" never takes its country's id from "country_id".
enum class LocationLevel { country, city, zone };

// Tolerant readers of the location lists: the list is searched for under several keys, and a
// record without a usable id or name is skipped.
struct LocationModel {
    [[nodiscard]] static std::optional<LocationEntity> fromJson(const Json& object,
                                                                LocationLevel level);
    [[nodiscard]] static QList<LocationEntity> listFromJson(const Json& value, LocationLevel level);
};

struct SchoolModel {
    [[nodiscard]] static std::optional<SchoolEntity> fromJson(const Json& object);
    [[nodiscard]] static QList<SchoolEntity> listFromJson(const Json& value);
};

namespace LocationJson {
// The list in an answer: an array as it is; in an object, the first of `keys` holding an array,
// or, when the first matching key holds an object, whatever the search finds inside it.
[[nodiscard]] Json extractList(const Json& value, std::initializer_list<const char*> keys);
// The first present, non-null value among `keys` as an integer; nothing when it does not parse.
[[nodiscard]] std::optional<qint64> readId(const Json& object,
                                           std::initializer_list<const char*> keys);
} // namespace LocationJson
