#pragma once

#include "registration_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <memory>
#include <optional>

class CurrentSessionService;
class Failure;
class RegisterUseCase;
class ResendSignupOtpUseCase;
class VerifySignupOtpUseCase;

// State holder of the registration wizard for one role: the five steps, the one register
// request, then the e-mailed code that activates the account and signs it in. A new instance per
// screen (a registry factory taking the role), closed by the screen; after close() nothing more is
// published. No request starts while another is on its way.
class RegistrationCubit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its host element")
    Q_PROPERTY(RegistrationState state READ state NOTIFY stateChanged)
public:
    RegistrationCubit(std::shared_ptr<RegisterUseCase> registerUseCase,
                      std::shared_ptr<VerifySignupOtpUseCase> verifySignupOtp,
                      std::shared_ptr<ResendSignupOtpUseCase> resendSignupOtp,
                      std::shared_ptr<CurrentSessionService> session, UserRole role,
                      QObject* parent = nullptr);
    ~RegistrationCubit() override;

    [[nodiscard]] const RegistrationState& state() const { return m_state; }
    [[nodiscard]] bool isClosed() const { return m_closed; }
    Q_INVOKABLE void close() { m_closed = true; }

    Q_INVOKABLE void updateStep1(const QString& email, const QString& fullName,
                                 const QString& username);
    void selectCountry(const std::optional<LocationEntity>& option);
    void selectCity(const std::optional<LocationEntity>& option);
    void selectZone(const std::optional<LocationEntity>& option);
    void selectSchool(const std::optional<SchoolEntity>& option);
    Q_INVOKABLE void updateAccessCode(const QString& code);
    Q_INVOKABLE void updateStep4(const QString& confirmPassword, const QString& password);
    Q_INVOKABLE void updateAcceptedTerms(const QVariant& accepted);
    Q_INVOKABLE void nextStep();
    Q_INVOKABLE void previousStep();

    QCoro::Task<> submit();
    QCoro::Task<> verifyOtp(QString code);
    // True when a new code was sent.
    QCoro::Task<bool> resendOtp();

    // For QML: an option is { value, label }, or null when the choice was cleared.
    Q_INVOKABLE void chooseCountry(const QVariant& option);
    Q_INVOKABLE void chooseCity(const QVariant& option);
    Q_INVOKABLE void chooseZone(const QVariant& option);
    Q_INVOKABLE void chooseSchool(const QVariant& option);
    Q_INVOKABLE void startSubmit();
    Q_INVOKABLE void verifyCode(const QString& code);
    // Answers with resendAnswered(sent).
    Q_INVOKABLE void requestResend();

Q_SIGNALS:
    void stateChanged();
    void resendAnswered(bool sent);

private:
    void emitState(RegistrationState state);
    void edit(RegistrationDataEntity data);
    void emitFailure(const Failure& failure, const QString& operation);

    std::shared_ptr<RegisterUseCase> m_register;
    std::shared_ptr<VerifySignupOtpUseCase> m_verifySignupOtp;
    std::shared_ptr<ResendSignupOtpUseCase> m_resendSignupOtp;
    std::shared_ptr<CurrentSessionService> m_session;

    RegistrationState m_state;
    bool m_closed = false;
};
