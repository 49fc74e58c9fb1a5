#pragma once

#include "features/profile/data/models/edit_profile_response_model.h"
#include "features/profile/domain/repositories/profile_repository.h"

#include <memory>

class AuthLocalDatasource;
class CurrentSessionService;
class OfflineCredentialStore;
class ProfileRemoteDatasource;

// The profile from the session's account; an edit goes to the server and its answer, merged
// with what was sent, becomes the session's account, the stored session's account and the
// saved offline sign-in's account (with the new password, when it changed).
class ProfileRepositoryImpl : public ProfileRepository {
public:
    // `offlineCredentials` may be null (no offline sign-in to keep in step).
    ProfileRepositoryImpl(std::shared_ptr<CurrentSessionService> session,
                          std::shared_ptr<AuthLocalDatasource> local,
                          std::shared_ptr<ProfileRemoteDatasource> remote,
                          std::shared_ptr<OfflineCredentialStore> offlineCredentials = {});

    ApiResult<ProfileEntity> getProfile() override;
    QCoro::Task<ApiResult<UserAccountEntity>> updateProfile(EditProfileParams params) override;

    // The account after an edit: the answer's values where it gave them, else the values sent;
    // names of places whose id changed are dropped, the role is kept.
    [[nodiscard]] static UserAccountEntity merge(const UserAccountEntity& current,
                                                 const EditProfileParams& sent,
                                                 const EditProfileResponseModel& answer);

private:
    std::shared_ptr<CurrentSessionService> m_session;
    std::shared_ptr<AuthLocalDatasource> m_local;
    std::shared_ptr<ProfileRemoteDatasource> m_remote;
    std::shared_ptr<OfflineCredentialStore> m_offlineCredentials;
};
