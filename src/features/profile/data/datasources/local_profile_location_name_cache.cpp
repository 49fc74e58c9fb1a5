/*
 * Stores localized place names as one JSON object under a single store key, with one member per
 * field and id such as "city:7". Each read parses the whole stored text again through readAll,
 * which discards the entire cache if any entry has the wrong shape. A write reads the cache, sets
 * one member and stores the full object back.
 */
#include "features/profile/data/datasources/local_profile_location_name_cache.h"

#include "core/services/storage/local_storage_service.h"
#include "core/utils/json.h"

namespace {

// The member key joins the field's name and the id with a colon; for example, the city field and 7
// give "city:7".
std::string memberName(ProfileLocationField field, qint64 id) {
    return (ProfileLocationFields::name(field) + QLatin1Char(':') + QString::number(id))
        .toStdString();
}

// The whole cache, or an empty object when it is absent or any part has the wrong shape.
Json readAll(const LocalStorageService& store) {
    const auto stored = store.getString(LocalProfileLocationNameCache::storageKey);
    if (!stored) {
        return Json::object();
    }
    Json cache = JsonText::parse(stored->toUtf8());
    if (cache.is_discarded() || !cache.is_object()) {
        return Json::object();
    }
    for (const Json& entry : cache) {
        if (!entry.is_object()) {
            return Json::object();
        }
        for (const Json& text : entry) {
            if (!text.is_string()) {
                return Json::object();
            }
        }
    }
    return cache;
}

// A missing language reads as an empty text. readAll has already checked that every present value
// is a string, so get<std::string> meets only strings.
QString textAt(const Json& entry, const char* language) {
    const auto it = entry.find(language);
    return it == entry.end() ? QString() : JsonText::toQString(it->get<std::string>());
}

} // namespace

LocalProfileLocationNameCache::LocalProfileLocationNameCache(
    std::shared_ptr<LocalStorageService> store)
    : m_store(std::move(store)) {}

std::optional<LocalizedText> LocalProfileLocationNameCache::read(ProfileLocationField field,
                                                                 qint64 id) const {
    const Json cache = readAll(*m_store);
    const auto it = cache.find(memberName(field, id));
    if (it == cache.end()) {
        return std::nullopt;
    }
    LocalizedText name{textAt(*it, "en"), textAt(*it, "ar")};
    // An entry whose name is empty by LocalizedText::isEmpty counts as absent, the same test write
    // uses to skip storing.
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return name;
}

QCoro::Task<> LocalProfileLocationNameCache::write(ProfileLocationField field, qint64 id,
                                                   LocalizedText name) {
    if (name.isEmpty()) {
        co_return;
    }
    // Read, change and store without a suspension in between: the store's copy changes at the
    // call, so look-ups finishing together never lose each other's names.
    Json cache = readAll(*m_store);
    // The member is overwritten, so a second write for the same field and id replaces the earlier
    // name.
    cache[memberName(field, id)] =
        Json{{"en", name.en.toStdString()}, {"ar", name.ar.toStdString()}};
    // The whole object is written back each time, so a cache that readAll rejected as damaged is
    // replaced by just this one entry.
    auto storing = m_store->setString(storageKey, QString::fromStdString(cache.dump()));
    co_await std::move(storing);
}
