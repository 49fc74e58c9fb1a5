/*
 * Routes JSON API requests and builds the response and user-record bodies that handlers answer
 * with. ApiRouter keeps its routes in the order they were added. handle picks the first route
 * whose method and segments match, checks the bearer token on signed-in routes, parses a POST
 * body, and only then calls the handler with an ApiContext. Handlers answer through ok, fail or
 * FieldErrors, and read body members through field and code. user turns an Account into the
 * client's record, resolving seed places to their id and name.
 */
#include "api_support.h"

#include <algorithm>

using JsonSupport::str;

void ApiRouter::add(const QByteArray& method, const QString& pattern, Access access,
                    ApiHandler handler) {
    // The pattern is split once here so that matching compares segment lists; empty pieces are
    // dropped, so "/books/{}" and "books/{}/" give the same two segments.
    m_routes.append(
        {method, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), access, std::move(handler)});
}

bool ApiRouter::match(const Route& route, const QString& path, QStringList* params) {
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Segment counts must agree, so "{}" never stands for zero or several segments: "/books/{}"
    // matches "/books/7" but not "/books/7/cover".
    if (segments.size() != route.segments.size()) {
        return false;
    }
    QStringList found;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (route.segments[i] == QLatin1String("{}")) {
            found.append(segments[i]);
        } else if (route.segments[i] != segments[i]) {
            return false;
        }
    }
    *params = found;
    return true;
}

bool ApiRouter::matchesPath(const QString& path) const {
    QStringList ignored;
    return std::any_of(m_routes.begin(), m_routes.end(),
                       [&](const Route& route) { return match(route, path, &ignored); });
}

HttpResponse ApiRouter::handle(const HttpRequest& request, ServerState& state, const QString& shape,
                               const QString& baseUrl) const {
    const Route* chosen = nullptr;
    QStringList params;
    // The first match in insertion order wins, so a literal route must be added before any "{}"
    // route that would also match its path.
    for (const Route& route : m_routes) {
        if (route.method == request.method && match(route, request.path, &params)) {
            chosen = &route;
            break;
        }
    }
    if (!chosen) {
        // A path registered under another method gets 405 rather than 404, for example a GET on a
        // path added only for POST.
        if (matchesPath(request.path)) {
            return Api::fail(405, QStringLiteral("Method not allowed."));
        }
        return Api::fail(404, QStringLiteral("Not found."));
    }

    ApiContext context{request};
    context.params = params;
    context.shape = shape;
    context.baseUrl = baseUrl;
    // Authentication comes first: a stale token is a 401 whatever the body holds.
    if (chosen->access == Access::signedIn) {
        const QByteArray authorization = request.header("authorization");
        // The scheme word is compared case-insensitively and the text after its seven characters
        // is trimmed; a missing or different scheme leaves account null, which gives 401.
        if (authorization.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0) {
            context.token = QString::fromLatin1(authorization.mid(7).trimmed());
            context.account = state.accountForToken(context.token);
        }
        if (!context.account) {
            return Api::fail(401, QStringLiteral("Unauthenticated."));
        }
    }
    // Only non-blank POST bodies are parsed; other requests keep the empty object from ApiContext,
    // so the body a handler sees is always an object.
    if (request.method == "POST" && !request.body.trimmed().isEmpty()) {
        context.body = JsonSupport::parse(request.body);
        if (context.body.is_discarded()) {
            return Api::fail(400, QStringLiteral("The request body is not valid JSON."));
        }
        if (!context.body.is_object()) {
            return Api::fail(400, QStringLiteral("The request body must be a JSON object."));
        }
    }
    return chosen->handler(context);
}

namespace Api {

HttpResponse ok(const ApiContext& context, const Json& data, const QString& message) {
    if (context.shape == QLatin1String("bare")) {
        return HttpResponse::json(200, data);
    }
    Json body{{"status", true}};
    if (!message.isEmpty()) {
        body["message"] = str(message);
    }
    body["data"] = data;
    return HttpResponse::json(200, body);
}

HttpResponse fail(int status, const QString& message) {
    return HttpResponse::json(status, Json{{"status", false}, {"message", str(message)}});
}

void FieldErrors::add(const char* field, const QString& text) {
    // Messages for one field accumulate in an array, in the order they were added.
    if (!m_errors.contains(field)) {
        m_errors[field] = Json::array();
    }
    m_errors[field].push_back(str(text));
}

HttpResponse FieldErrors::response() const {
    // The top-level message is the first message under the first key in the object's iteration
    // order.
    const Json& first = m_errors.begin().value();
    return HttpResponse::json(
        422, Json{{"status", false}, {"message", first.front()}, {"errors", m_errors}});
}

QString field(const Json& body, const char* key) {
    return JsonSupport::text(body, key).trimmed();
}

QString code(const Json& body, const char* key) {
    // A code sent as a JSON number is taken as written: one that lost its leading zero on the
    // way no longer matches, as on the real platform.
    if (body.contains(key) && body.at(key).is_number_integer()) {
        return QString::number(body.at(key).get<long long>());
    }
    return field(body, key);
}

namespace {
Json place(const Place* found) {
    if (!found) {
        return nullptr;
    }
    return Json{{"id", found->id}, {"name", str(found->nameEn)}};
}
Json optionalId(std::optional<int> id, bool asText) {
    if (!id) {
        return nullptr;
    }
    // With text ids, 12 is written as "12"; an absent id is JSON null in either shape.
    return asText ? Json(std::to_string(*id)) : Json(*id);
}
} // namespace

Json user(const ServerState& state, const Account& account, const QString& shape) {
    const SeedData& seed = state.seed();
    const bool textIds = shape == QLatin1String("text_ids");
    Json record{
        {"id", textIds ? Json(std::to_string(account.id)) : Json(account.id)},
        {"name", str(account.name)},
        {"username", str(account.username)},
        {"email", str(account.email)},
    };
    // The "role_key" shape names the account type "role", as some platform versions do.
    record[shape == QLatin1String("role_key") ? "role" : "type"] = str(account.type);
    record["email_verified"] = account.verified;
    // place gives null when find returns null, and otherwise only the id and English name.
    record["country"] = place(seed.find(seed.countries, account.countryId));
    record["city"] = place(seed.find(seed.cities, account.cityId));
    record["region"] = place(seed.find(seed.regions, account.regionId));
    record["school"] = place(seed.find(seed.schools, account.schoolId));
    record["country_id"] = optionalId(account.countryId, textIds);
    record["city_id"] = optionalId(account.cityId, textIds);
    record["region_id"] = optionalId(account.regionId, textIds);
    record["school_id"] = optionalId(account.schoolId, textIds);
    return record;
}

} // namespace Api
