/*
 * Reads a sign-in answer whose layout varies. A non-object body or "data" is treated as an empty
 * object, and each key is looked up at the top level first and inside data second. The token is
 * the first non-empty string among five key names. The user record is the first value under four
 * keys that has an e-mail, user name or name, else data or the body itself, and the record also
 * supplies type.
 */
#include "features/auth/data/models/auth_response_model.h"

#include <initializer_list>

namespace {

// body[key], or data[key] when the body has no usable value under that key.
const Json* lookUp(const Json& body, const Json& data, const char* key) {
    const auto inBody = body.find(key);
    if (inBody != body.end() && !inBody->is_null()) {
        return &*inBody;
    }
    const auto inData = data.find(key);
    if (inData != data.end() && !inData->is_null()) {
        return &*inData;
    }
    return nullptr;
}

bool looksLikeUser(const Json& value) {
    return value.is_object() &&
           (value.contains("email") || value.contains("username") || value.contains("name"));
}

} // namespace

AuthResponseModel AuthResponseModel::fromJson(const Json& body, bool requireToken) {
    const Json empty = Json::object();
    const Json& root = body.is_object() ? body : empty;
    const auto dataIt = root.find("data");
    const Json& data = (dataIt != root.end() && dataIt->is_object()) ? *dataIt : empty;

    AuthResponseModel response;
    for (const char* key :
         {"token", "access_token", "accessToken", "api_token", "plainTextToken"}) {
        const Json* value = lookUp(root, data, key);
        // A null, non-string or empty value is skipped and the next key is tried, e.g.
        // {"token":null,"data":{"access_token":"abc"}} yields "abc".
        if (value != nullptr && value->is_string() && !value->get<std::string>().empty()) {
            response.token = JsonText::toQString(value->get<std::string>());
            break;
        }
    }
    if (requireToken && response.token.isEmpty()) {
        throw AuthResponseFormatError("Auth response did not contain a recognizable token.");
    }

    const Json* record = nullptr;
    // The "data" key lets data itself serve as the record when it carries email, username or name.
    for (const char* key : {"user", "account", "profile", "data"}) {
        const Json* value = lookUp(root, data, key);
        if (value != nullptr && looksLikeUser(*value)) {
            record = value;
            break;
        }
    }
    if (record == nullptr) {
        // The fallback is always an object, since root and data were both forced to objects above.
        record = looksLikeUser(data) ? &data : &root;
    }

    for (const char* key : {"type", "role"}) {
        const auto it = record->find(key);
        if (it != record->end() && !it->is_null()) {
            const QString type = JsonText::textForm(*it).trimmed();
            if (!type.isEmpty()) {
                response.type = type;
            }
            // The first present key decides: a blank "type" ends the search, and "role" is not
            // consulted.
            break;
        }
    }
    response.user = UserAccountModel::fromJson(*record);
    return response;
}
