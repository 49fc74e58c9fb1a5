/*
 * Reads the update check's version and download link from a settings payload, trying each field's
 * keys in the listed order.
 */
#include "features/app_update/data/models/settings_response_model.h"

#include <initializer_list>

namespace {

QString firstText(const Json& payload, std::initializer_list<const char*> keys) {
    if (!payload.is_object()) {
        return {};
    }
    for (const char* key : keys) {
        const auto found = payload.find(key);
        // Absent or null keys fall through to the next one. The first present key decides, so a
        // number there yields "" even if a later key holds text.
        if (found == payload.end() || found->is_null()) {
            continue;
        }
        return found->is_string() ? JsonText::toQString(found->get<std::string>()).trimmed()
                                  : QString();
    }
    return {};
}

} // namespace

SettingsResponseModel SettingsResponseModel::fromJson(const Json& payload) {
    SettingsResponseModel model;
    model.appVersion = firstText(payload, {"app_version", "appVersion", "version"});
    const QString link = firstText(payload, {"download_link", "downloadLink", "url"});
    // An empty trimmed link leaves downloadLink unset rather than holding "".
    if (!link.isEmpty()) {
        model.downloadLink = link;
    }
    return model;
}
