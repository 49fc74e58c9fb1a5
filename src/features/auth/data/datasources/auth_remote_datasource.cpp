#include "features/auth/data/datasources/auth_remote_datasource.h"

#include "core/network/api_consumer.h"
#include "core/network/api_envelope.h"

AuthRemoteDatasource::AuthRemoteDatasource(std::shared_ptr<ApiConsumer> api)
    : m_api(std::move(api)) {}

QCoro::Task<AuthResponseModel> AuthRemoteDatasource::login(UserRole role, QString login,
                                                           QString password) {
    Json body = Json::object();
    body["login"] = JsonText::toStd(login);
    body["password"] = JsonText::toStd(password);
    body["type"] = JsonText::toStd(UserRoles::name(role));
    auto request = m_api->post(loginPath, std::move(body));
    const Json answer = co_await std::move(request);
    // Only for its failure rule: "status": false becomes a bad-request Failure.
    (void)ApiEnvelope::unwrap(answer);
    co_return AuthResponseModel::fromJson(answer.is_object() ? answer : Json::object());
}

QCoro::Task<> AuthRemoteDatasource::logout(QString token) {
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

QString AuthRemoteDatasource::messageOf(const Json& body) {
    if (body.is_object()) {
        const auto message = body.find("message");
        if (message != body.end() && message->is_string()) {
            return JsonText::toQString(message->get<std::string>());
        }
    }
    return {};
}
