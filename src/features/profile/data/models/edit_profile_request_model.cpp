/*
 * Builds the edit-profile JSON body, and name, email and username are sent on every call.
 */
#include "features/profile/data/models/edit_profile_request_model.h"

Json EditProfileRequestModel::toJson(const EditProfileParams& params) {
    Json body = Json::object();
    body["name"] = params.name.toStdString();
    body["email"] = params.email.toStdString();
    body["username"] = params.username.toStdString();
    if (params.countryId) {
        body["country_id"] = *params.countryId;
    }
    if (params.cityId) {
        body["city_id"] = *params.cityId;
    }
    if (params.regionId) {
        body["region_id"] = *params.regionId;
    }
    // changesPassword holds only when the password is present and not empty, which the dereference
    // below relies on. An absent old password or confirmation is sent as an empty string.
    if (params.changesPassword()) {
        body["old_password"] = params.oldPassword.value_or(QString()).toStdString();
        body["password"] = params.password->toStdString();
        body["password_confirmation"] =
            params.passwordConfirmation.value_or(QString()).toStdString();
    }
    return body;
}
