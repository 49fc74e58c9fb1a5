#pragma once

#include "features/app_update/data/models/settings_response_model.h"

#include <QCoro/QCoroTask>

#include <memory>

class ApiConsumer;

// The server's published settings. Errors arrive as a thrown Failure.
class SettingsRemoteDatasource {
public:
    static constexpr const char* settingsPath = "/api/settings";

    explicit SettingsRemoteDatasource(std::shared_ptr<ApiConsumer> api);
    virtual ~SettingsRemoteDatasource() = default;

    // An answer whose body is not a JSON object (an HTML page, broken JSON) is a failure of kind
    // unknown: it is not settings, and guessing from it would hide a broken server.
    [[nodiscard]] virtual QCoro::Task<SettingsResponseModel> getSettings();

private:
    std::shared_ptr<ApiConsumer> m_api;
};
