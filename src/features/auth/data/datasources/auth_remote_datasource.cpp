/*
 * Builds each sign-in request body as JSON, posts it through ApiConsumer and awaits the answer.
 * Every answer goes through ApiEnvelope::unwrap only for its failure rule, and its value is
 * discarded. After that, login and registration decode the answer into AuthResponseModel, while
 * the code and password-reset calls return its message text.
 */
#include "features/auth/data/datasources/auth_remote_datasource.h"

#include "core/network/api_consumer.h"
#include "core/network/api_envelope.h"
#include "core/utils/app_logger.h"

AuthRemoteDatasource::AuthRemoteDatasource(std::shared_ptr<ApiConsumer> api)
    : m_api(std::move(api)) {}

QCoro::Task<AuthResponseModel> AuthRemoteDatasource::login(UserRole role, QString login,
                                                           QString password) {
    Json body = Json::object();
    // Login, password and role name go as strings under the keys the server reads.
    body["login"] = JsonText::toStd(login);
    body["password"] = JsonText::toStd(password);
    body["type"] = JsonText::toStd(UserRoles::name(role));
    auto request = m_api->post(loginPath, std::move(body));
    const Json answer = co_await std::move(request);
    // Only for its failure rule: "status": false becomes a bad-request Failure.
    (void)ApiEnvelope::unwrap(answer);
    // A non-object answer is replaced by an empty object, so fromJson always receives an object.
    co_return AuthResponseModel::fromJson(answer.is_object() ? answer : Json::object());
}

QCoro::Task<> AuthRemoteDatasource::logout(QString token) {
    // The token comes from the caller rather than from a store, since the local session may
    // already be cleared; logoutTimeout, eight seconds, bounds the wait.
    auto request = m_api->postWithToken(logoutPath, std::move(token), logoutTimeout);
    co_await std::move(request);
}

QCoro::Task<QString> AuthRemoteDatasource::verifySignupOtp(QString email, QString code) {
    Json body = Json::object();
    body["otp"] = JsonText::toStd(code);
    body["email"] = JsonText::toStd(email);
    auto request = m_api->post(verifyPath, std::move(body));
    const Json answer = co_await std::move(request);
    (void)ApiEnvelope::unwrap(answer);
    co_return messageOf(answer);
}

QCoro::Task<QString> AuthRemoteDatasource::resendSignupOtp(QString email) {
    Json body = Json::object();
    body["email"] = JsonText::toStd(email);
    auto request = m_api->post(resendCodePath, std::move(body));
    const Json answer = co_await std::move(request);
    (void)ApiEnvelope::unwrap(answer);
    co_return messageOf(answer);
}

// For {"message": 5} or a non-object body the result is "", never an exception.
QString AuthRemoteDatasource::messageOf(const Json& body) {
    if (body.is_object()) {
        const auto message = body.find("message");
        if (message != body.end() && message->is_string()) {
            return JsonText::toQString(message->get<std::string>());
        }
    }
    return {};
}

Json AuthRemoteDatasource::registerBody(const RegistrationDataEntity& data) {
    Json body = Json::object();
    body["name"] = JsonText::toStd(data.fullName);
    body["email"] = JsonText::toStd(data.email);
    body["username"] = JsonText::toStd(data.username);
    body["password"] = JsonText::toStd(data.password);
    body["password_confirmation"] = JsonText::toStd(data.confirmPassword);
    body["type"] = JsonText::toStd(UserRoles::name(data.role));
    // Only presence is checked, so an id of 0 is still sent; an absent one leaves its key out of
    // the body.
    const auto putId = [&body](const char* key, const std::optional<qint64>& id) {
        if (id) {
            body[key] = *id;
        }
    };
    putId("country_id", data.countryId);
    putId("city_id", data.cityId);
    // zoneId is sent under the key "region_id".
    putId("region_id", data.zoneId);
    putId("school_id", data.schoolId);
    // Whitespace around the access code is trimmed, and a code that is empty after trimming is
    // left out.
    const QString code = data.accessCode.trimmed();
    if (!code.isEmpty()) {
        body["code"] = JsonText::toStd(code);
    }
    return body;
}

// Checks the finished body for the five optional keys. With no school and no code chosen, the
// warning lists "[school_id, code]", yet the request is still sent.
QCoro::Task<AuthResponseModel> AuthRemoteDatasource::registerAccount(RegistrationDataEntity data) {
    Json body = registerBody(data);
    QStringList missing;
    for (const char* key : {"country_id", "city_id", "region_id", "school_id", "code"}) {
        if (!body.contains(key)) {
            missing.append(QString::fromLatin1(key));
        }
    }
    if (!missing.isEmpty()) {
        AppLogger::w(QStringLiteral("register body is missing fields the backend may require: [%1]")
                         .arg(missing.join(QStringLiteral(", "))),
                     QStringLiteral("AUTH/register"));
    }
    auto request = m_api->post(registerPath, std::move(body));
    const Json answer = co_await std::move(request);
    (void)ApiEnvelope::unwrap(answer);
    // Unlike login, a second argument, false, is passed to fromJson for the registration answer.
    co_return AuthResponseModel::fromJson(answer.is_object() ? answer : Json::object(), false);
}

QCoro::Task<QString> AuthRemoteDatasource::requestPasswordReset(QString email) {
    Json body = Json::object();
    body["email"] = JsonText::toStd(email);
    auto request = m_api->post(forgetPasswordPath, std::move(body));
    const Json answer = co_await std::move(request);
    (void)ApiEnvelope::unwrap(answer);
    co_return messageOf(answer);
}

QCoro::Task<QString> AuthRemoteDatasource::verifyPasswordResetOtp(QString email, QString code) {
    Json body = Json::object();
    body["email"] = JsonText::toStd(email);
    body["otp"] = JsonText::toStd(code);
    auto request = m_api->post(verifyForgetPasswordPath, std::move(body));
    const Json answer = co_await std::move(request);
    (void)ApiEnvelope::unwrap(answer);
    co_return messageOf(answer);
}

// The parameters start with the confirmation, but the body puts email first, then password, then
// password_confirmation.
QCoro::Task<QString> AuthRemoteDatasource::setNewPassword(QString confirmation, QString email,
                                                          QString password) {
    Json body = Json::object();
    body["email"] = JsonText::toStd(email);
    body["password"] = JsonText::toStd(password);
    body["password_confirmation"] = JsonText::toStd(confirmation);
    auto request = m_api->post(newPasswordPath, std::move(body));
    const Json answer = co_await std::move(request);
    (void)ApiEnvelope::unwrap(answer);
    co_return messageOf(answer);
}
