/*
 * Reads the edit answer's user record leniently. fromPayload takes the object under the first of
 * user, account, profile and data that looks like a user, or else the payload itself. Each field
 * then takes the first alias key that yields a usable value: text fields accept any scalar's text
 * form, and ids accept integers or numeric strings. presentFields names which fields came back,
 * for the log.
 */
#include "features/profile/data/models/edit_profile_response_model.h"

#include <QStringList>

#include <limits>

namespace {

using Keys = std::initializer_list<const char*>;

// An object counts as a user record only when it has email, username or name; a nested object with
// only an id is passed over and the outer payload is read instead.
bool looksLikeUser(const Json& object) {
    return object.is_object() &&
           (object.contains("email") || object.contains("username") || object.contains("name"));
}

// The first candidate whose text form, trimmed, is not empty.
std::optional<QString> readText(const Json& object, Keys keys) {
    for (const char* key : keys) {
        const auto it = object.find(key);
        // Null, object and array values are skipped so the next alias is tried. Other scalars are
        // read through JsonText::textForm, and a form that is blank after trimming also moves on
        // to the next key.
        if (it == object.end() || it->is_null() || it->is_object() || it->is_array()) {
            continue;
        }
        QString text = JsonText::textForm(*it).trimmed();
        if (!text.isEmpty()) {
            return text;
        }
    }
    return std::nullopt;
}

// Ids as the account record reads them: a JSON integer, or a text that parses as one after
// trimming; the first key that gives one wins.
std::optional<qint64> readId(const Json& object, Keys keys) {
    for (const char* key : keys) {
        const auto it = object.find(key);
        if (it == object.end() || it->is_null()) {
            continue;
        }
        if (it->is_number_unsigned()) {
            const auto number = it->get<std::uint64_t>();
            // An unsigned value above the qint64 maximum is skipped rather than cast into a
            // negative id, and the next key is tried.
            if (number <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
                return static_cast<qint64>(number);
            }
            continue;
        }
        if (it->is_number_integer()) {
            return it->get<std::int64_t>();
        }
        if (it->is_string()) {
            bool ok = false;
            // Surrounding spaces are ignored, so " 12 " reads as 12, while "12a" fails and the
            // next key is tried.
            const qint64 number =
                JsonText::toQString(it->get<std::string>()).trimmed().toLongLong(&ok);
            if (ok) {
                return number;
            }
        }
    }
    return std::nullopt;
}

} // namespace

EditProfileResponseModel EditProfileResponseModel::fromPayload(const Json& payload) {
    // A payload that is not an object yields a model with every field absent.
    const Json object = payload.is_object() ? payload : Json::object();
    const Json* user = &object;
    for (const char* key : {"user", "account", "profile", "data"}) {
        const auto it = object.find(key);
        if (it != object.end() && looksLikeUser(*it)) {
            user = &*it;
            break;
        }
    }
    EditProfileResponseModel model;
    model.id = readText(*user, {"id", "user_id"});
    model.name = readText(*user, {"name", "full_name", "fullName"});
    model.username = readText(*user, {"username", "user_name"});
    model.email = readText(*user, {"email"});
    model.countryId = readId(*user, {"country_id", "countryId"});
    model.cityId = readId(*user, {"city_id", "cityId"});
    model.zoneId = readId(*user, {"region_id", "zone_id", "zoneId"});
    model.schoolId = readId(*user, {"school_id", "schoolId"});
    return model;
}

QString EditProfileResponseModel::presentFields() const {
    QStringList present;
    const auto add = [&present](bool has, const char* name) {
        if (has) {
            present << QLatin1String(name);
        }
    };
    add(id.has_value(), "id");
    add(name.has_value(), "name");
    add(username.has_value(), "username");
    add(email.has_value(), "email");
    add(countryId.has_value(), "country_id");
    add(cityId.has_value(), "city_id");
    // zoneId is listed under the request's name region_id, matching the first alias fromPayload
    // reads it from.
    add(zoneId.has_value(), "region_id");
    add(schoolId.has_value(), "school_id");
    return present.join(QLatin1Char(','));
}
