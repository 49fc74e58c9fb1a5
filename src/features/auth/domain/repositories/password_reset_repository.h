#pragma once

#include "core/network/api_result.h"

#include <QCoro/QCoroTask>
#include <QString>

// The three requests of a password reset. Each gives the server's message (possibly "") and
// never throws.
class PasswordResetRepository {
public:
    virtual ~PasswordResetRepository() = default;

    virtual QCoro::Task<ApiResult<QString>> requestReset(QString email) = 0;
    virtual QCoro::Task<ApiResult<QString>> verifyOtp(QString email, QString code) = 0;
    // Completes the reset of the address whose code was verified.
    virtual QCoro::Task<ApiResult<QString>> setNewPassword(QString confirmation, QString email,
                                                           QString password) = 0;
};
