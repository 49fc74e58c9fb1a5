#pragma once

#include "core/entities/user_account_entity.h"
#include "core/network/api_result.h"
#include "features/auth/domain/entities/registration_data_entity.h"
#include "features/auth/domain/entities/sign_in_storage_status.h"

#include <QCoro/QCoroTask>

#include <optional>

// Online sign-in and the session that results from it. Never throws: failures arrive as
// ApiResult failures.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    virtual QCoro::Task<ApiResult<UserAccountEntity>> login(UserRole role, QString login,
                                                            QString password, bool rememberMe) = 0;
    // Tells the server when it can and always clears the local session.
    virtual QCoro::Task<> logout() = 0;
    virtual QCoro::Task<std::optional<UserAccountEntity>> restoreSession() = 0;
    [[nodiscard]] virtual bool lastRestoreWasExpired() const = 0;

    // What the last successful login() or verifySignupOtp() could store on this device; read
    // right after it answers.
    [[nodiscard]] virtual SignInStorageStatus lastSignInStorage() const { return {}; }

    // Sends the e-mail code of a new account and, when it is accepted, signs in with the role,
    // e-mail and password of `data` (offline credentials saved; the session stored when
    // `rememberSession`).
    virtual QCoro::Task<ApiResult<UserAccountEntity>>
    verifySignupOtp(RegistrationDataEntity data, QString code, bool rememberSession) = 0;
    // Asks for a new e-mail code; the server's message (possibly "").
    virtual QCoro::Task<ApiResult<QString>> resendSignupOtp(QString email) = 0;

    // Creates the account (inactive until its e-mailed code is verified). Nothing is stored.
    virtual QCoro::Task<ApiResult<UserAccountEntity>>
    registerAccount(RegistrationDataEntity data) = 0;
};
