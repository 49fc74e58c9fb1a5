#pragma once

#include "core/entities/user_account_entity.h"
#include "core/network/api_result.h"
#include "features/profile/domain/entities/edit_profile_params.h"
#include "features/profile/domain/entities/profile_entity.h"

#include <QCoro/QCoroTask>

// The signed-in user's profile: read from the session, changed on the server. Never throws.
class ProfileRepository {
public:
    virtual ~ProfileRepository() = default;
    // Fails with a ProfileFailure when nobody is signed in.
    virtual ApiResult<ProfileEntity> getProfile() = 0;
    // The account as the server now has it, also made the session's account.
    virtual QCoro::Task<ApiResult<UserAccountEntity>> updateProfile(EditProfileParams params) = 0;
};
