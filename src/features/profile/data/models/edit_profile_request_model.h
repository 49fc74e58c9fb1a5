#pragma once

#include "core/utils/json.h"
#include "features/profile/domain/entities/edit_profile_params.h"

// The body of POST "/api/edit-profile". The school is not sent; absent place ids are left out;
// the three password members only when the password changes.
struct EditProfileRequestModel {
    [[nodiscard]] static Json toJson(const EditProfileParams& params);
};
