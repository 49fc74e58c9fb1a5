/*
 * Serializes an offline credential entry to a JSON object and reads it back strictly. fromJson
 * throws OfflineCredentialFormatError naming the first missing or mistyped field, and
 * OfflineCredentialStore::readStored catches it. The first sign-in time is written and read
 * through SessionLifetime's storage-text functions.
 */
#include "features/auth/data/models/offline_credential_model.h"

#include "core/utils/session_lifetime.h"

// The trimmed account e-mail wins. Otherwise the first identifier is used, which save makes the
// typed login, and "" when there are none.
QString OfflineCredentialModel::loginIdentifier() const {
    QString email = user.email.trimmed();
    if (!email.isEmpty()) {
        return email;
    }
    return identifiers.isEmpty() ? QString() : identifiers.first();
}

Json OfflineCredentialModel::toJson() const {
    Json list = Json::array();
    for (const QString& identifier : identifiers) {
        list.push_back(JsonText::toStd(identifier));
    }
    Json json = Json::object();
    json["identifiers"] = std::move(list);
    json["password"] = JsonText::toStd(password);
    json["user"] = user.toJson();
    json["firstSignedInAt"] = JsonText::toStd(SessionLifetime::toStorageText(firstSignedInAt));
    return json;
}

OfflineCredentialModel OfflineCredentialModel::fromJson(const Json& json) {
    if (!json.is_object()) {
        throw OfflineCredentialFormatError("entry is not an object");
    }
    // Checks presence only: a null member passes here and then fails the type check that follows.
    const auto field = [&json](const char* key) -> const Json& {
        const auto it = json.find(key);
        if (it == json.end()) {
            throw OfflineCredentialFormatError(std::string("missing \"") + key + "\"");
        }
        return *it;
    };

    OfflineCredentialModel model;
    const Json& identifiers = field("identifiers");
    if (!identifiers.is_array()) {
        throw OfflineCredentialFormatError("\"identifiers\" is not an array");
    }
    // Repeats are dropped, keeping the first. The comparison is exact, since no normalization
    // happens here.
    for (const Json& identifier : identifiers) {
        if (!identifier.is_string()) {
            throw OfflineCredentialFormatError("\"identifiers\" holds a value that is not text");
        }
        const QString text = JsonText::toQString(identifier.get<std::string>());
        if (!model.identifiers.contains(text)) {
            model.identifiers.append(text);
        }
    }
    const Json& password = field("password");
    if (!password.is_string()) {
        throw OfflineCredentialFormatError("\"password\" is not text");
    }
    model.password = JsonText::toQString(password.get<std::string>());
    const Json& user = field("user");
    if (!user.is_object()) {
        throw OfflineCredentialFormatError("\"user\" is not an object");
    }
    model.user = UserAccountModel::fromJson(user);
    const Json& firstSignedInAt = field("firstSignedInAt");
    if (!firstSignedInAt.is_string()) {
        throw OfflineCredentialFormatError("\"firstSignedInAt\" is not text");
    }
    const auto time =
        SessionLifetime::parseStorageText(JsonText::toQString(firstSignedInAt.get<std::string>()));
    // A time that parseStorageText rejects fails the whole entry rather than falling back to a
    // default time.
    if (!time) {
        throw OfflineCredentialFormatError("\"firstSignedInAt\" is not a date-time");
    }
    model.firstSignedInAt = *time;
    return model;
}
