/*
 * Converts location and school answers into entities. extractList finds the array, each object
 * element is read for its level, and records without an id or a non-empty name are dropped without
 * error. Ids accept JSON integers or text that parses as a 64-bit integer. Names go through
 * ApiNameParser, which gives both the display label and the localized pair.
 */
#include "features/auth/data/models/location_model.h"

#include "features/auth/data/models/api_name_parser.h"

namespace {

const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto found = object.find(key);
        if (found != object.end() && !found->is_null()) {
            return &*found;
        }
    }
    return nullptr;
}

std::optional<Json> rawName(const Json& object, std::initializer_list<const char*> keys) {
    const Json* value = firstPresent(object, keys);
    return value ? std::optional<Json>(*value) : std::nullopt;
}

} // namespace

// Keys are tried in order, and a key holding neither an array nor an object is skipped. A key
// holding an object ends the search with whatever the recursion finds there, even an empty array.
Json LocationJson::extractList(const Json& value, std::initializer_list<const char*> keys) {
    if (value.is_array()) {
        return value;
    }
    if (value.is_object()) {
        for (const char* key : keys) {
            const auto found = value.find(key);
            if (found == value.end()) {
                continue;
            }
            if (found->is_array()) {
                return *found;
            }
            if (found->is_object()) {
                // The recursion uses the same key list, e.g. {"data":{"items":[…]}} returns the
                // items array.
                return extractList(*found, keys);
            }
        }
    }
    // Scalars and objects without a usable key give an empty list, so the callers return no
    // entities.
    return Json::array();
}

std::optional<qint64> LocationJson::readId(const Json& object,
                                           std::initializer_list<const char*> keys) {
    const Json* value = firstPresent(object, keys);
    if (!value) {
        return std::nullopt;
    }
    if (value->is_number_integer()) {
        return value->get<qint64>();
    }
    // Any non-integer value is read through its text form, trimmed and parsed; a failed parse,
    // e.g. "12a", gives no id.
    bool ok = false;
    const qint64 id = JsonText::textForm(*value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

std::optional<LocationEntity> LocationModel::fromJson(const Json& object, LocationLevel level) {
    std::optional<qint64> id;
    switch (level) {
    case LocationLevel::country:
        // "value" is accepted so records shaped like {"value":…, "label":…} also parse.
        id = LocationJson::readId(object, {"id", "country_id", "value"});
        break;
    case LocationLevel::city:
        id = LocationJson::readId(object, {"id", "city_id", "value"});
        break;
    case LocationLevel::zone:
        id = LocationJson::readId(object, {"id", "zone_id", "region_id", "value"});
        break;
    }
    if (!id) {
        return std::nullopt;
    }
    // The raw name is kept as Json so the label and the localized pair come from the same value.
    const std::optional<Json> name = rawName(object, {"name", "title", "label", "name_en", "text"});
    const QString label = ApiNameParser::extract(name);
    // A record whose name is blank after trimming is dropped, even with a valid id.
    if (label.isEmpty()) {
        return std::nullopt;
    }
    return LocationEntity{*id, label, ApiNameParser::extractLocalized(name)};
}

QList<LocationEntity> LocationModel::listFromJson(const Json& value, LocationLevel level) {
    QList<LocationEntity> list;
    for (const Json& item :
         LocationJson::extractList(value, {"data", "countries", "cities", "zones", "regions",
                                           "items", "result", "results"})) {
        // Non-object elements such as bare strings or numbers are skipped.
        if (!item.is_object()) {
            continue;
        }
        if (auto location = fromJson(item, level)) {
            list.append(std::move(*location));
        }
    }
    return list;
}

std::optional<SchoolEntity> SchoolModel::fromJson(const Json& object) {
    const std::optional<qint64> id = LocationJson::readId(object, {"id", "school_id", "value"});
    if (!id) {
        return std::nullopt;
    }
    // Unlike locations, schools do not accept "text" as a name key.
    const std::optional<Json> name = rawName(object, {"name", "title", "label", "name_en"});
    const QString label = ApiNameParser::extract(name);
    if (label.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<qint64> zoneId = LocationJson::readId(object, {"region_id", "zone_id"});
    // A school also needs a region or zone id; without one it is dropped.
    if (!zoneId) {
        return std::nullopt;
    }
    return SchoolEntity{*id, label, *zoneId, ApiNameParser::extractLocalized(name)};
}

QList<SchoolEntity> SchoolModel::listFromJson(const Json& value) {
    QList<SchoolEntity> list;
    for (const Json& item :
         LocationJson::extractList(value, {"data", "schools", "items", "result", "results"})) {
        if (!item.is_object()) {
            continue;
        }
        if (auto school = fromJson(item)) {
            list.append(std::move(*school));
        }
    }
    return list;
}
