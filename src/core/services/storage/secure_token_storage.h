#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

// The OS-protected secret store (bearer token, offline credentials). No cache: every read
// asks the store. Errors of the store reach the caller as SecureStorageError.
class SecureTokenStorage {
public:
    static inline const QString tokenKey = QStringLiteral("auth_bearer_token");

    virtual ~SecureTokenStorage() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // A missing key is not an error.
    virtual QCoro::Task<> remove(QString key) = 0;

    QCoro::Task<std::optional<QString>> readToken() { return read(tokenKey); }
    QCoro::Task<> writeToken(QString token) { return write(tokenKey, std::move(token)); }
    QCoro::Task<> deleteToken() { return remove(tokenKey); }
};

class SecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
