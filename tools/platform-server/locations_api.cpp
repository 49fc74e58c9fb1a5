// Countries, cities, regions and schools for the registration cascade.
#include "api_support.h"

using JsonSupport::str;

namespace {

// One level of the cascade: the key that wraps the list in the "wrapped" shape, and the field that
// names the parent.
struct PlaceList {
    const char* listKey;   // key of the "wrapped" shape
    const char* parentKey; // foreign key written into each record, or nullptr
};

// The client's shape changes each record. "text_ids" turns every id, the parent id included, into
// a string such as "7". "plain_names" makes name the English text instead of an {en, ar} object.
// name_en and name_ar are written in every shape.
Json placeRecord(const Place& place, const PlaceList& kind, const QString& shape) {
    const bool textIds = shape == QLatin1String("text_ids");
    const auto id = [textIds](int value) {
        return textIds ? Json(std::to_string(value)) : Json(value);
    };
    Json record{{"id", id(place.id)}};
    if (shape == QLatin1String("plain_names")) {
        record["name"] = str(place.nameEn);
    } else {
        record["name"] = Json{{"en", str(place.nameEn)}, {"ar", str(place.nameAr)}};
    }
    record["name_en"] = str(place.nameEn);
    record["name_ar"] = str(place.nameAr);
    if (kind.parentKey) {
        record[kind.parentKey] = id(place.parentId);
    }
    return record;
}

// With parentId set, only places whose parentId equals it are kept; std::nullopt keeps every
// place. Only the "wrapped" shape nests the array under listKey, as in {"cities": [...]}; any
// other shape answers with the bare array.
HttpResponse placeAnswer(const ApiContext& context, const QList<Place>& places,
                         const PlaceList& kind, std::optional<int> parentId) {
    Json list = Json::array();
    for (const Place& place : places) {
        if (!parentId || place.parentId == *parentId) {
            list.push_back(placeRecord(place, kind, context.shape));
        }
    }
    if (context.shape == QLatin1String("wrapped")) {
        return Api::ok(context, Json{{kind.listKey, list}});
    }
    return Api::ok(context, list);
}

// A parent id taken from the path; an unknown or malformed one is a 404.
std::optional<int> parentFromPath(const ApiContext& context, const QList<Place>& parents) {
    bool ok = false;
    // The first path parameter must be an integer naming one of the given parents. "abc" fails
    // toInt, and an unknown number falls through the loop; both give nothing.
    const int id = context.params.value(0).toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    for (const Place& parent : parents) {
        if (parent.id == id) {
            return id;
        }
    }
    return std::nullopt;
}

} // namespace

// The handlers capture the seed by reference, so the object returned by state.seed() must stay
// alive as long as these routes can run. Schools are listed without a parent filter, although each
// record carries region_id.
void addLocationRoutes(ApiRouter& router, ServerState& state) {
    const SeedData& seed = state.seed();
    router.add("GET", QStringLiteral("/api/countries"), Access::open, [&seed](ApiContext& context) {
        return placeAnswer(context, seed.countries, {"countries", nullptr}, std::nullopt);
    });
    router.add("GET", QStringLiteral("/api/countries/{}/cities"), Access::open,
               [&seed](ApiContext& context) {
                   // The parent is looked up before filtering, so an unknown country answers 404
                   // rather than an empty list.
                   const auto country = parentFromPath(context, seed.countries);
                   if (!country) {
                       return Api::fail(404, QStringLiteral("Country not found."));
                   }
                   return placeAnswer(context, seed.cities, {"cities", "country_id"}, country);
               });
    router.add("GET", QStringLiteral("/api/cities/{}/regions"), Access::open,
               [&seed](ApiContext& context) {
                   const auto city = parentFromPath(context, seed.cities);
                   if (!city) {
                       return Api::fail(404, QStringLiteral("City not found."));
                   }
                   return placeAnswer(context, seed.regions, {"regions", "city_id"}, city);
               });
    router.add("GET", QStringLiteral("/api/schools"), Access::open, [&seed](ApiContext& context) {
        return placeAnswer(context, seed.schools, {"schools", "region_id"}, std::nullopt);
    });
}
