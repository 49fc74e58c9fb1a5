#pragma once

#include "core/entities/user_account_entity.h"
#include "core/network/failure.h"
#include "features/profile/presentation/cubit/profile_status.h"

#include <QMap>
#include <QString>

#include <optional>

// An error of the form that belongs to no field: shown in the banner.
struct EditProfileGeneralError {
    FailureKind kind = FailureKind::unknown;
    QString message;

    bool operator==(const EditProfileGeneralError&) const = default;
};

// The edit form's one state value. Field errors are keyed "name", "username", "email",
// "oldPassword", "password", "confirmPassword", "country", "city", "zone", "school"; a value is a
// client error key ("edit_profile.…") or a message from the server.
struct EditProfileState {
    QString name;
    QString username;
    QString email;
    QString oldPassword;
    QString password;
    QString confirmPassword;
    std::optional<qint64> countryId;
    QString countryName;
    std::optional<qint64> cityId;
    QString cityName;
    std::optional<qint64> zoneId;
    QString zoneName;
    std::optional<qint64> schoolId;
    QString schoolName;
    EditProfileStatus::Kind status = EditProfileStatus::Kind::Editing;
    QMap<QString, QString> fieldErrors;
    std::optional<EditProfileGeneralError> generalError;
    // The account as saved, after success.
    std::optional<UserAccountEntity> account;

    bool operator==(const EditProfileState&) const = default;

    // The form as it opens for `account`: its values, the user name without one leading "@".
    [[nodiscard]] static EditProfileState fromAccount(const UserAccountEntity& account);
};
