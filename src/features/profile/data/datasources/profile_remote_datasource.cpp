/*
 * Sends a profile edit as a POST and logs the request with its passwords redacted. It unwraps the
 * answer's envelope into a response model and logs which fields came back.
 */
#include "features/profile/data/datasources/profile_remote_datasource.h"

#include "core/network/api_consumer.h"
#include "core/network/api_envelope.h"
#include "core/utils/app_logger.h"
#include "features/profile/data/models/edit_profile_request_model.h"

namespace {
const QString tag = QStringLiteral("PROFILE/edit");
}

ProfileRemoteDatasource::ProfileRemoteDatasource(std::shared_ptr<ApiConsumer> api)
    : m_api(std::move(api)) {}

QString ProfileRemoteDatasource::requestSummary(const EditProfileParams& params) {
    // Secrets never reach a log line, whatever its level.
    return QStringLiteral("POST /api/edit-profile ") +
           QString::fromStdString(
               AppLogger::redact(EditProfileRequestModel::toJson(params)).dump());
}

QCoro::Task<EditProfileResponseModel>
ProfileRemoteDatasource::editProfile(EditProfileParams params) {
    // The local copy of the shared pointer keeps the API client alive across the suspension below,
    // even if this datasource is released meanwhile.
    auto api = m_api;
    const Json body = EditProfileRequestModel::toJson(params);
    AppLogger::i(requestSummary(params), tag);
    auto request = api->post(QString::fromLatin1(editProfilePath), body);
    const Json answer = co_await std::move(request);
    const Json payload = ApiEnvelope::unwrap(answer);
    auto model = EditProfileResponseModel::fromPayload(payload);
    // Only the names of the fields the answer carried are logged, never their values.
    AppLogger::i(QStringLiteral("/api/edit-profile answered with ") + model.presentFields(), tag);
    co_return model;
}
