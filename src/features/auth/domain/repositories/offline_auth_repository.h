#pragma once

#include "core/entities/user_account_entity.h"
#include "core/network/api_result.h"

#include <QCoro/QCoroTask>

// Sign-in without a connection from credentials saved at an earlier online sign-in, and the
// later upgrade of such an offline session to an online one.
class OfflineAuthRepository {
public:
    virtual ~OfflineAuthRepository() = default;

    virtual QCoro::Task<ApiResult<UserAccountEntity>> loginOffline(UserRole role, QString login,
                                                                   QString password) = 0;
    virtual QCoro::Task<ApiResult<UserAccountEntity>> reauthenticate() = 0;
    // True in an offline session: an account without a token.
    [[nodiscard]] virtual bool needsReauthentication() const = 0;
    virtual QCoro::Task<bool> hasSavedCredentials() = 0;
};
