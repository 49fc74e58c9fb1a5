#pragma once

#include "core/services/storage/secure_token_storage.h"

// Secret store over the operating system's keychain (Windows Credential Manager, protected with
// DPAPI for the current user; the Secret Service on Linux; the Keychain on macOS).
class KeychainSecureTokenStorage final : public SecureTokenStorage {
public:
    static inline const QString defaultServiceName = QStringLiteral("Tallowmere Books");

    explicit KeychainSecureTokenStorage(QString serviceName = defaultServiceName);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_serviceName;
};
