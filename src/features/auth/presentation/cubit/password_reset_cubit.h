#pragma once

#include "password_reset_state.h"

#include "core/network/api_result.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <memory>

class RequestPasswordResetUseCase;
class SetNewPasswordUseCase;
class VerifyPasswordResetOtpUseCase;

// State holder of the password reset screen: e-mail, code, new password. A new instance per
// screen (a registry factory), closed by the screen; after close() nothing more is published.
// No request starts while another is on its way, and `back()` waits for it too.
class PasswordResetCubit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its host element")
    Q_PROPERTY(PasswordResetState state READ state NOTIFY stateChanged)
public:
    PasswordResetCubit(std::shared_ptr<RequestPasswordResetUseCase> requestReset,
                       std::shared_ptr<VerifyPasswordResetOtpUseCase> verifyOtp,
                       std::shared_ptr<SetNewPasswordUseCase> setNewPassword,
                       QObject* parent = nullptr);
    ~PasswordResetCubit() override;

    [[nodiscard]] const PasswordResetState& state() const { return m_state; }
    [[nodiscard]] bool isClosed() const { return m_closed; }
    Q_INVOKABLE void close() { m_closed = true; }

    QCoro::Task<> requestReset(QString email);
    QCoro::Task<> verifyOtp(QString code);
    QCoro::Task<> setNewPassword(QString confirmation, QString password);
    Q_INVOKABLE void back();

    // For QML.
    Q_INVOKABLE void sendCode(const QString& email);
    Q_INVOKABLE void verifyCode(const QString& code);
    Q_INVOKABLE void resetPassword(const QString& confirmation, const QString& password);

Q_SIGNALS:
    void stateChanged();

private:
    void emitState(PasswordResetState state);
    [[nodiscard]] static PasswordResetState failed(const PasswordResetState& state,
                                                   const Failure& failure);

    std::shared_ptr<RequestPasswordResetUseCase> m_requestReset;
    std::shared_ptr<VerifyPasswordResetOtpUseCase> m_verifyOtp;
    std::shared_ptr<SetNewPasswordUseCase> m_setNewPassword;

    PasswordResetState m_state;
    bool m_closed = false;
};
