// Profile changes and the published application settings.
#include "api_support.h"

using Api::field;
using JsonSupport::str;

namespace {

// Every field is checked first and all errors are collected; the account is written only when none
// were found, so a rejected request leaves it as it was. The signedIn route is what makes
// context.account usable here.
HttpResponse editProfile(ApiContext& context, ServerState& state) {
    Account& account = *context.account;
    const Json& body = context.body;
    const QString name = field(body, "name");
    const QString email = field(body, "email");
    const QString username = field(body, "username");
    const QString oldPassword = JsonSupport::text(body, "old_password");
    const QString password = JsonSupport::text(body, "password");
    const bool changesPassword = !password.isEmpty();
    const SeedData& seed = state.seed();
    // Gives the id only when it names a seeded place in that list; a country_id of 99 with no such
    // country gives nullopt.
    const auto placeId = [&](const char* key, const QList<Place>& places) {
        const auto id = JsonSupport::integer(body, key);
        return id && seed.find(places, id) ? id : std::nullopt;
    };

    Api::FieldErrors errors;
    if (name.isEmpty()) {
        errors.add("name", QStringLiteral("The name field is required."));
    }
    if (email.isEmpty()) {
        errors.add("email", QStringLiteral("The email field is required."));
    } else if (!email.contains(QLatin1Char('@'))) {
        errors.add("email", QStringLiteral("The email must be a valid email address."));
    } else if (state.emailTaken(email, account.id)) {
        errors.add("email", QStringLiteral("The email has already been taken."));
    }
    if (username.isEmpty()) {
        errors.add("username", QStringLiteral("The username field is required."));
    } else if (state.usernameTaken(username, account.id)) {
        errors.add("username", QStringLiteral("The username has already been taken."));
    }
    // A place key that is absent or null passes; one that is present with an unknown or
    // non-integer id fails.
    for (const auto& [key, places] :
         {std::pair{"country_id", &seed.countries}, std::pair{"city_id", &seed.cities},
          std::pair{"region_id", &seed.regions}}) {
        if (body.contains(key) && !body.at(key).is_null() && !placeId(key, *places)) {
            errors.add(key, QStringLiteral("The selected place is invalid."));
        }
    }
    // The password changes only when "password" is non-empty; then the old password, the length
    // and the confirmation are all checked.
    if (changesPassword) {
        if (oldPassword.isEmpty()) {
            errors.add("old_password", QStringLiteral("The old password field is required."));
        } else if (!ServerState::passwordMatches(account, oldPassword)) {
            errors.add("old_password", QStringLiteral("The old password is incorrect."));
        }
        // size() counts UTF-16 units, so a seven-letter password is refused and an eight-letter
        // one passes.
        if (password.size() < 8) {
            errors.add("password", QStringLiteral("The password must be at least 8 characters."));
        }
        if (JsonSupport::text(body, "password_confirmation") != password) {
            errors.add("password_confirmation",
                       QStringLiteral("The password confirmation does not match."));
        }
    }
    if (!errors.isEmpty()) {
        return errors.response();
    }

    account.name = name;
    account.email = email;
    account.username = username;
    // A key that is present but null sets the place to nullopt, while a missing key keeps the old
    // value; validation above has already refused unknown ids.
    if (body.contains("country_id")) {
        account.countryId = placeId("country_id", seed.countries);
    }
    if (body.contains("city_id")) {
        account.cityId = placeId("city_id", seed.cities);
    }
    if (body.contains("region_id")) {
        account.regionId = placeId("region_id", seed.regions);
    }
    if (changesPassword) {
        // setPassword draws a fresh salt, so the stored digest changes even when the new password
        // equals the old one.
        state.setPassword(account, password);
    }
    return Api::ok(context, Json{{"user", Api::user(state, account, context.shape)}},
                   QStringLiteral("Profile updated successfully."));
}

} // namespace

void addProfileRoutes(ApiRouter& router, ServerState& state) {
    router.add("POST", QStringLiteral("/api/edit-profile"), Access::signedIn,
               [&state](ApiContext& context) { return editProfile(context, state); });
    router.add("GET", QStringLiteral("/api/settings"), Access::open, [&state](ApiContext& context) {
        const Json& settings = state.settings();
        // The camel_case shape renames only app_version and download_link and copies every other
        // member unchanged: {"app_version":"2","x":1} becomes {"appVersion":"2","x":1}.
        if (context.shape == QLatin1String("camel_case")) {
            Json camel = Json::object();
            for (auto it = settings.begin(); it != settings.end(); ++it) {
                camel[it.key() == "app_version"     ? std::string("appVersion")
                      : it.key() == "download_link" ? std::string("downloadLink")
                                                    : it.key()] = it.value();
            }
            return Api::ok(context, camel);
        }
        return Api::ok(context, settings);
    });
}
