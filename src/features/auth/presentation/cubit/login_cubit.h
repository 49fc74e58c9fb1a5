#pragma once

#include "features/auth/domain/entities/sign_in_storage_status.h"
#include "login_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <memory>
#include <optional>

class ConnectivityService;
class CurrentSessionService;
class Failure;
class LoginUseCase;
class OfflineLoginUseCase;
class ResendSignupOtpUseCase;
class RestoreSessionUseCase;
class VerifySignupOtpUseCase;

// State holder of one sign-in screen: online sign-in with the offline fall-back, the code entry
// of an inactive account and "continue offline". A new instance per screen (a registry factory),
// closed by the screen; after close() nothing more is published, even by work already started.
class LoginCubit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained through LoginCubitHost")
    Q_PROPERTY(LoginState state READ state NOTIFY stateChanged)
public:
    LoginCubit(std::shared_ptr<LoginUseCase> login,
               std::shared_ptr<RestoreSessionUseCase> restoreSession,
               std::shared_ptr<ConnectivityService> connectivity,
               std::shared_ptr<CurrentSessionService> session,
               std::shared_ptr<VerifySignupOtpUseCase> verifySignupOtp,
               std::shared_ptr<ResendSignupOtpUseCase> resendSignupOtp,
               std::shared_ptr<OfflineLoginUseCase> offlineLogin, QObject* parent = nullptr);
    ~LoginCubit() override;

    [[nodiscard]] LoginState state() const { return m_state; }
    [[nodiscard]] bool isClosed() const { return m_closed; }
    void close() { m_closed = true; }

    QCoro::Task<> login(UserRole role, QString login, QString password, bool rememberMe);
    QCoro::Task<> verifyPendingAccount(QString code);
    // True when a new code was sent.
    QCoro::Task<bool> resendPendingAccountCode();
    // For an account signed in by user name: the e-mail the code goes to, then the code is
    // sent. False when the text is not an e-mail address or the sending failed.
    QCoro::Task<bool> submitVerificationEmail(QString email);
    QCoro::Task<> useOfflineSession();
    void resetToForm();
    // The device status check started by the constructor, for tests that wait for it.
    [[nodiscard]] bool deviceCheckDone() const { return m_deviceCheckDone; }

    // For QML; the role is its name ("student" or "teacher").
    Q_INVOKABLE void signIn(const QString& role, const QString& login, const QString& password,
                            bool rememberMe);
    Q_INVOKABLE void verifyCode(const QString& code);
    // Answers with resendAnswered(sent).
    Q_INVOKABLE void requestResend();
    // Answers with resendAnswered(sent).
    Q_INVOKABLE void sendCodeTo(const QString& email);
    Q_INVOKABLE void continueOffline();
    Q_INVOKABLE void backToForm() { resetToForm(); }

Q_SIGNALS:
    void stateChanged();
    void resendAnswered(bool sent);

private:
    struct PendingVerification {
        QString email; // where the code goes; "" until known
        QString password;
        UserRole role;
        bool rememberMe;
    };

    QCoro::Task<> checkDeviceStatus();
    QCoro::Task<> loginOffline(QString login, QString password, UserRole role,
                               std::shared_ptr<const Failure> onlineFailure);
    void emitState(LoginState state);
    void succeed(const UserAccountEntity& account, SignInStorageStatus storage = {});
    [[nodiscard]] static bool looksLikeEmail(const QString& text);
    [[nodiscard]] static LoginState failureState(const Failure& failure);
    [[nodiscard]] static std::optional<QString> safeMessage(const Failure& failure);
    [[nodiscard]] static LoginState verificationFailed(QString email, const Failure& failure);

    std::shared_ptr<LoginUseCase> m_login;
    std::shared_ptr<RestoreSessionUseCase> m_restoreSession;
    std::shared_ptr<ConnectivityService> m_connectivity;
    std::shared_ptr<CurrentSessionService> m_session;
    std::shared_ptr<VerifySignupOtpUseCase> m_verifySignupOtp;
    std::shared_ptr<ResendSignupOtpUseCase> m_resendSignupOtp;
    std::shared_ptr<OfflineLoginUseCase> m_offlineLogin;

    LoginState m_state;
    std::optional<PendingVerification> m_pending;
    bool m_closed = false;
    bool m_deviceCheckDone = false;
};
