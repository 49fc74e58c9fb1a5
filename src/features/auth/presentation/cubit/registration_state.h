#pragma once

#include "auth_error_reason.h"
#include "core/entities/user_account_entity.h"
#include "core/theme/user_message.h"
#include "features/auth/domain/entities/registration_data_entity.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariant>

#include <optional>

// The registration wizard's status and stage, named from QML as RegistrationFlow.Submitting and so
// on.
namespace RegistrationFlow {
Q_NAMESPACE
QML_NAMED_ELEMENT(RegistrationFlow)

enum class Status {
    Editing,    // the user fills in the wizard or the code
    Submitting, // a register, verify or resend request is on its way
    Success,    // verified and signed in
    Error,      // the last request failed; the error fields say why
};
Q_ENUM_NS(Status)

enum class Stage {
    Form,            // the five steps
    OtpVerification, // the account exists; its e-mailed code is entered
};
Q_ENUM_NS(Stage)

} // namespace RegistrationFlow

using RegistrationStatus = RegistrationFlow::Status;
using RegistrationStage = RegistrationFlow::Stage;
enum class RegistrationNotice {
    otpResent, // a new code was sent and the server said nothing itself
};

// The registration wizard's one state value. `copyWith` keeps what it is not given, except the
// error and notice fields, which every new state clears unless it sets them again.
struct RegistrationState {
    Q_GADGET
    QML_VALUE_TYPE(registrationState)
    Q_PROPERTY(int step MEMBER step CONSTANT)
    Q_PROPERTY(RegistrationFlow::Status status MEMBER status CONSTANT)
    Q_PROPERTY(RegistrationFlow::Stage stage MEMBER stage CONSTANT)
    Q_PROPERTY(bool registrationSubmitted MEMBER registrationSubmitted CONSTANT)
    Q_PROPERTY(bool canContinue READ canContinue CONSTANT)
    // The first of the five steps (Back leaves the wizard) and the last (Continue submits).
    Q_PROPERTY(bool isFirstStep READ isFirstStep CONSTANT)
    Q_PROPERTY(bool isLastStep READ isLastStep CONSTANT)
    // The code was accepted but signing in failed: the user goes to the sign-in screen.
    Q_PROPERTY(bool needsSignIn READ needsSignIn CONSTANT)
    Q_PROPERTY(QString errorMessage READ errorMessageText CONSTANT)
    Q_PROPERTY(QString errorReasonTextKey READ errorReasonTextKey CONSTANT)
    Q_PROPERTY(QString errorReason READ errorReasonName CONSTANT)
    Q_PROPERTY(QString roleMismatchActual READ roleMismatchActualName CONSTANT)
    Q_PROPERTY(QString notice READ noticeText CONSTANT)
    Q_PROPERTY(bool otpResent READ otpResent CONSTANT)
    // What the wizard tells the user on entering this state (each may be empty).
    Q_PROPERTY(UserMessage errorToast READ errorToast CONSTANT)
    Q_PROPERTY(UserMessage successToast READ successToast CONSTANT)
    Q_PROPERTY(QString role READ roleName CONSTANT)
    Q_PROPERTY(QString fullName READ fullName CONSTANT)
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QVariant countryId READ countryId CONSTANT)
    Q_PROPERTY(QVariant cityId READ cityId CONSTANT)
    Q_PROPERTY(QVariant zoneId READ zoneId CONSTANT)
    Q_PROPERTY(QVariant schoolId READ schoolId CONSTANT)
    Q_PROPERTY(QString countryName READ countryName CONSTANT)
    Q_PROPERTY(QString cityName READ cityName CONSTANT)
    Q_PROPERTY(QString zoneName READ zoneName CONSTANT)
    Q_PROPERTY(QString schoolName READ schoolName CONSTANT)
    Q_PROPERTY(QString accessCode READ accessCode CONSTANT)
    Q_PROPERTY(QString password READ password CONSTANT)
    Q_PROPERTY(QString confirmPassword READ confirmPassword CONSTANT)
    Q_PROPERTY(bool acceptedTerms READ acceptedTerms CONSTANT)
public:
    int step = 1; // 1 to 5
    RegistrationDataEntity data;
    RegistrationStatus status = RegistrationStatus::Editing;
    RegistrationStage stage = RegistrationStage::Form;
    bool registrationSubmitted = false;
    std::optional<UserAccountEntity> account;
    std::optional<QString> errorMessage;
    std::optional<AuthErrorReason> errorReason;
    std::optional<UserRole> roleMismatchActual;
    std::optional<QString> notice;
    std::optional<RegistrationNotice> noticeReason;

    struct Changes {
        std::optional<int> step;
        std::optional<RegistrationDataEntity> data;
        std::optional<RegistrationStatus> status;
        std::optional<RegistrationStage> stage;
        std::optional<bool> registrationSubmitted;
        std::optional<UserAccountEntity> account;
        std::optional<QString> errorMessage;
        std::optional<AuthErrorReason> errorReason;
        std::optional<UserRole> roleMismatchActual;
        std::optional<QString> notice;
        std::optional<RegistrationNotice> noticeReason;
    };
    [[nodiscard]] RegistrationState copyWith(Changes changes) const;

    // The validation of the current step: the forward button is enabled only when it holds.
    [[nodiscard]] bool canContinue() const;
    [[nodiscard]] bool isFirstStep() const { return step <= 1; }
    [[nodiscard]] bool isLastStep() const { return step >= 5; }
    [[nodiscard]] bool needsSignIn() const {
        return errorReason == AuthErrorReason::registeredNeedsSignIn;
    }

    [[nodiscard]] QString statusName() const;
    [[nodiscard]] QString stageName() const;
    [[nodiscard]] QString errorMessageText() const { return errorMessage.value_or(QString()); }
    [[nodiscard]] QString errorReasonTextKey() const {
        return errorReason ? AuthErrorReasons::textKey(*errorReason) : QString();
    }
    [[nodiscard]] QString errorReasonName() const {
        return errorReason ? AuthErrorReasons::name(*errorReason) : QString();
    }
    [[nodiscard]] QString roleMismatchActualName() const {
        return roleMismatchActual ? UserRoles::name(*roleMismatchActual) : QString();
    }
    [[nodiscard]] QString noticeText() const { return notice.value_or(QString()); }
    [[nodiscard]] bool otpResent() const { return noticeReason == RegistrationNotice::otpResent; }
    // A failed request's reason, else the server's words, else a general sentence. A role
    // mismatch is shown by its own notice instead.
    [[nodiscard]] UserMessage errorToast() const;
    // The server's notice, else that a new code was sent.
    [[nodiscard]] UserMessage successToast() const;
    [[nodiscard]] QString roleName() const { return UserRoles::name(data.role); }
    [[nodiscard]] QString fullName() const { return data.fullName; }
    [[nodiscard]] QString username() const { return data.username; }
    [[nodiscard]] QString email() const { return data.email; }
    [[nodiscard]] QVariant countryId() const { return idForQml(data.countryId); }
    [[nodiscard]] QVariant cityId() const { return idForQml(data.cityId); }
    [[nodiscard]] QVariant zoneId() const { return idForQml(data.zoneId); }
    [[nodiscard]] QVariant schoolId() const { return idForQml(data.schoolId); }
    [[nodiscard]] QString countryName() const { return data.countryName; }
    [[nodiscard]] QString cityName() const { return data.cityName; }
    [[nodiscard]] QString zoneName() const { return data.zoneName; }
    [[nodiscard]] QString schoolName() const { return data.schoolName; }
    [[nodiscard]] QString accessCode() const { return data.accessCode; }
    [[nodiscard]] QString password() const { return data.password; }
    [[nodiscard]] QString confirmPassword() const { return data.confirmPassword; }
    [[nodiscard]] bool acceptedTerms() const { return data.acceptedTerms; }

    bool operator==(const RegistrationState&) const = default;

private:
    // A number, or null for none.
    [[nodiscard]] static QVariant idForQml(const std::optional<qint64>& id) {
        return id ? QVariant(*id) : QVariant::fromValue(nullptr);
    }
};
