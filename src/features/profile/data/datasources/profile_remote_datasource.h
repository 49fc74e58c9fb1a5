#pragma once

#include "features/profile/data/models/edit_profile_response_model.h"
#include "features/profile/domain/entities/edit_profile_params.h"

#include <QCoro/QCoroTask>

#include <memory>

class ApiConsumer;

// The profile's one server request. Errors arrive as a thrown Failure.
class ProfileRemoteDatasource {
public:
    static constexpr const char* editProfilePath = "/api/edit-profile";

    explicit ProfileRemoteDatasource(std::shared_ptr<ApiConsumer> api);
    virtual ~ProfileRemoteDatasource() = default;

    virtual QCoro::Task<EditProfileResponseModel> editProfile(EditProfileParams params);

    // The request as its log line shows it: the body with every password written as "***".
    [[nodiscard]] static QString requestSummary(const EditProfileParams& params);

private:
    std::shared_ptr<ApiConsumer> m_api;
};
