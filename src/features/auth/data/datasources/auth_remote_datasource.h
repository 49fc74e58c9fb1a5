#pragma once

#include "core/enums/user_role.h"
#include "features/auth/data/models/auth_response_model.h"
#include "features/auth/domain/entities/registration_data_entity.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class ApiConsumer;

// Requests of the sign-in flow. Errors arrive as thrown Failures of the API layer; an answer
// without a token throws AuthResponseFormatError.
class AuthRemoteDatasource {
public:
    static inline const QString loginPath = QStringLiteral("/api/auth/login");
    static inline const QString logoutPath = QStringLiteral("/api/auth/logout");
    static inline const QString verifyPath = QStringLiteral("/api/auth/verify");
    static inline const QString resendCodePath = QStringLiteral("/api/auth/resend-code");

    explicit AuthRemoteDatasource(std::shared_ptr<ApiConsumer> api);

    // The identifier is sent exactly as typed.
    QCoro::Task<AuthResponseModel> login(UserRole role, QString login, QString password);
    // Sent after the local session is gone, with the token it had and a short time-out of its
    // own, so a dead network never holds sign-out up.
    QCoro::Task<> logout(QString token);
    static constexpr std::chrono::milliseconds logoutTimeout{8000};
    // Confirms a new account with its e-mailed code; the server's message (or "").
    QCoro::Task<QString> verifySignupOtp(QString email, QString code);
    // Mails a new sign-up code; the server's message (or "").
    QCoro::Task<QString> resendSignupOtp(QString email);

    // The body's "message" when it is text; "" otherwise.
    [[nodiscard]] static QString messageOf(const Json& body);

    // Registration and password reset.
    static inline const QString registerPath = QStringLiteral("/api/auth/register");
    static inline const QString forgetPasswordPath = QStringLiteral("/api/auth/forget-password");
    static inline const QString verifyForgetPasswordPath =
        QStringLiteral("/api/auth/verify-forget-password");
    static inline const QString newPasswordPath = QStringLiteral("/api/auth/new-password");

    // Creates an unverified account; the answer carries the user record but no token.
    QCoro::Task<AuthResponseModel> registerAccount(RegistrationDataEntity data);
    // The register body, keys in the server's order; optional keys only when set.
    [[nodiscard]] static Json registerBody(const RegistrationDataEntity& data);
    // Each gives the server's message (or "").
    QCoro::Task<QString> requestPasswordReset(QString email);
    // The code goes as text, so a leading zero survives.
    QCoro::Task<QString> verifyPasswordResetOtp(QString email, QString code);
    QCoro::Task<QString> setNewPassword(QString confirmation, QString email, QString password);

private:
    std::shared_ptr<ApiConsumer> m_api;
};
