/*
 * Fetches the settings path through the shared ApiConsumer and throws an unknown Failure for any
 * answer that is not a JSON object. Otherwise it parses the envelope-unwrapped payload into a
 * SettingsResponseModel.
 */
#include "features/app_update/data/datasources/settings_remote_datasource.h"

#include "core/network/api_consumer.h"
#include "core/network/api_envelope.h"
#include "core/network/failure.h"

SettingsRemoteDatasource::SettingsRemoteDatasource(std::shared_ptr<ApiConsumer> api)
    : m_api(std::move(api)) {}

QCoro::Task<SettingsResponseModel> SettingsRemoteDatasource::getSettings() {
    // The copy keeps the consumer alive in the coroutine frame across the await.
    auto api = m_api;
    auto request = api->get(QString::fromLatin1(settingsPath));
    const Json answer = co_await std::move(request);
    if (!answer.is_object()) {
        throw Failure(QStringLiteral("The settings answer is not a JSON object."),
                      FailureKind::unknown);
    }
    co_return SettingsResponseModel::fromJson(ApiEnvelope::unwrap(answer));
}
