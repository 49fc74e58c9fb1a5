#pragma once

#include "core/entities/user_account_model.h"

#include <QDateTime>
#include <QStringList>

#include <stdexcept>

// One account that may sign in offline on this device: the identifiers that may be typed,
// the password as typed at its last online sign-in, and the account record of that sign-in.
struct OfflineCredentialModel {
    QStringList identifiers; // normalized, without duplicates, in the order first seen
    QString password;
    UserAccountModel user;
    QDateTime firstSignedInAt; // local time; the validity period counts from here

    [[nodiscard]] static QString normalize(const QString& text) { return text.trimmed().toLower(); }
    // The identifier used to sign in again online: the e-mail when known.
    [[nodiscard]] QString loginIdentifier() const;

    [[nodiscard]] Json toJson() const;
    // Throws OfflineCredentialFormatError; its text names the field, never the stored value.
    [[nodiscard]] static OfflineCredentialModel fromJson(const Json& json);

    bool operator==(const OfflineCredentialModel&) const = default;
};

class OfflineCredentialFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
