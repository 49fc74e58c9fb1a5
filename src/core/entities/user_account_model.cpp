/*
 * Converts between the account JSON and UserAccountModel. Reading walks each field's key list and
 * stops at the first key that is present and not null, with separate readers for plain text, names
 * and ids. Writing emits only the first-choice key of each field, so toJson output read back by
 * fromJson gives an equal record. The role is parsed by UserRoles and falls back to student.
 */
#include "core/entities/user_account_model.h"

#include <initializer_list>
#include <limits>

namespace {

using Keys = std::initializer_list<const char*>;

// A null value counts as absent, so for {"id": null, "user_id": "7"} the id becomes "7".
const Json* presentValue(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

// Plain text fields: the first present, non-null value wins, whatever it holds.
QString readText(const Json& object, Keys keys) {
    for (const char* key : keys) {
        if (const Json* value = presentValue(object, key)) {
            return JsonText::textForm(*value);
        }
    }
    return {};
}

// Name fields: a non-blank text, or an object whose "name" is a non-blank text; both trimmed.
std::optional<QString> readNamedOrNull(const Json& object, Keys keys) {
    for (const char* key : keys) {
        const Json* value = presentValue(object, key);
        if (value == nullptr) {
            continue;
        }
        // An object without a "name" key, or whose name is not non-blank text, moves on to the
        // next key rather than ending the search.
        if (value->is_object()) {
            const auto name = value->find("name");
            if (name == value->end()) {
                continue;
            }
            value = &*name;
        }
        if (value->is_string()) {
            QString trimmed = JsonText::toQString(value->get<std::string>()).trimmed();
            if (!trimmed.isEmpty()) {
                return trimmed;
            }
        }
    }
    return std::nullopt;
}

// Ids: a JSON integer as it is, or a text that parses as one after trimming.
std::optional<qint64> readId(const Json& object, Keys keys) {
    for (const char* key : keys) {
        const Json* value = presentValue(object, key);
        if (value == nullptr) {
            continue;
        }
        // Unsigned values are checked first because they also count as integers; one above the
        // qint64 maximum cannot be held, so it is skipped and the next key is tried.
        if (value->is_number_unsigned()) {
            const auto number = value->get<std::uint64_t>();
            if (number <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
                return static_cast<qint64>(number);
            }
            continue;
        }
        if (value->is_number_integer()) {
            return value->get<std::int64_t>();
        }
        // Floating-point numbers match no branch and are skipped; a text such as " 42 " gives 42.
        if (value->is_string()) {
            bool ok = false;
            const qint64 number =
                JsonText::toQString(value->get<std::string>()).trimmed().toLongLong(&ok);
            if (ok) {
                return number;
            }
        }
    }
    return std::nullopt;
}

// An absent value is written as JSON null, which presentValue treats as missing, so it reads back
// as nullopt.
Json textOrNull(const std::optional<QString>& text) {
    return text ? Json(JsonText::toStd(*text)) : Json(nullptr);
}

Json idOrNull(const std::optional<qint64>& id) {
    return id ? Json(*id) : Json(nullptr);
}

} // namespace

UserAccountModel UserAccountModel::fromJson(const Json& object) {
    if (!object.is_object()) {
        throw UserAccountFormatError("account record is not a JSON object");
    }
    UserAccountModel model;
    model.id = readText(object, {"id", "user_id"});
    model.fullName = readText(object, {"fullName", "name", "full_name"});
    model.username = readText(object, {"username", "user_name"});
    model.email = readText(object, {"email"});
    // A missing or blank school becomes an empty string, since school is not optional.
    model.school = readNamedOrNull(object, {"school", "school_name"}).value_or(QString());
    std::optional<QString> roleText;
    // The first present role key ends the search even when it names no role: {"role": "admin",
    // "type": "teacher"} reads as student, as does a differently cased "Teacher".
    for (const char* key : {"role", "type"}) {
        if (const Json* value = presentValue(object, key)) {
            roleText = JsonText::textForm(*value);
            break;
        }
    }
    model.role = UserRoles::fromName(roleText);
    model.city = readNamedOrNull(object, {"city", "city_name"});
    model.region = readNamedOrNull(object, {"region", "region_name", "zone"});
    model.country = readNamedOrNull(object, {"country", "country_name"});
    model.countryId = readId(object, {"countryId", "country_id"});
    model.cityId = readId(object, {"cityId", "city_id"});
    model.zoneId = readId(object, {"zoneId", "zone_id", "region_id"});
    model.schoolId = readId(object, {"schoolId", "school_id"});
    return model;
}

Json UserAccountModel::toJson() const {
    Json json = Json::object();
    json["id"] = JsonText::toStd(id);
    json["fullName"] = JsonText::toStd(fullName);
    json["username"] = JsonText::toStd(username);
    json["email"] = JsonText::toStd(email);
    json["school"] = JsonText::toStd(school);
    json["role"] = JsonText::toStd(UserRoles::name(role));
    json["city"] = textOrNull(city);
    json["region"] = textOrNull(region);
    json["country"] = textOrNull(country);
    // Ids are written as JSON numbers, which readId reads back unchanged.
    json["countryId"] = idOrNull(countryId);
    json["cityId"] = idOrNull(cityId);
    json["zoneId"] = idOrNull(zoneId);
    json["schoolId"] = idOrNull(schoolId);
    return json;
}

UserAccountModel UserAccountModel::copyWith(std::optional<QString> school,
                                            std::optional<QString> city,
                                            std::optional<QString> region,
                                            std::optional<QString> country) const {
    UserAccountModel copy = *this;
    // Because nullopt means keep, this copy never clears an optional field.
    if (school) {
        copy.school = std::move(*school);
    }
    if (city) {
        copy.city = std::move(city);
    }
    if (region) {
        copy.region = std::move(region);
    }
    if (country) {
        copy.country = std::move(country);
    }
    return copy;
}
