/*
 * Turns a place-name value into text. A non-object is read through JsonText::textForm, and an
 * object is searched by language key. Every result is trimmed, and an absent or null value gives
 * "". extract picks one display text; extractLocalized fills both languages and also accepts
 * "name_en" and "name_ar".
 */
#include "features/auth/data/models/api_name_parser.h"

namespace {

// Text form, trimmed; "" for nothing or null.
QString trimmedText(const Json* value) {
    if (!value || value->is_null()) {
        return {};
    }
    return JsonText::textForm(*value).trimmed();
}

// The member under `key` unless it is absent or null.
const Json* present(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

// Falls back only when `key` is absent or null, so a present but blank first key is still chosen.
const Json* firstOf(const Json& object, const char* key, const char* fallback) {
    const Json* value = present(object, key);
    return value ? value : present(object, fallback);
}

} // namespace

QString ApiNameParser::extract(const std::optional<Json>& value) {
    if (!value) {
        return {};
    }
    if (!value->is_object()) {
        return trimmedText(&*value);
    }
    // E.g. {"en":" ","ar":"X"} gives "": "en" is present, so "ar" is never read.
    if (const Json* chosen = firstOf(*value, "en", "ar")) {
        return trimmedText(chosen);
    }
    if (value->empty()) {
        return {};
    }
    // The first member is taken in the object's own iteration order.
    return trimmedText(&value->begin().value());
}

LocalizedText ApiNameParser::extractLocalized(const std::optional<Json>& value) {
    if (!value) {
        return {};
    }
    if (!value->is_object()) {
        const QString text = trimmedText(&*value);
        return {text, text};
    }
    LocalizedText name{trimmedText(firstOf(*value, "en", "name_en")),
                       trimmedText(firstOf(*value, "ar", "name_ar"))};
    // The first member fills both languages only when both are blank, e.g. {"fr":"Paris"} gives
    // "Paris" for en and ar.
    if (name.en.isEmpty() && name.ar.isEmpty() && !value->empty()) {
        const QString first = trimmedText(&value->begin().value());
        name = {first, first};
    }
    return name;
}
