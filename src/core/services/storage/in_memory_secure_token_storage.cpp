/*
 * Secret store over a hash, with failure switches checked in order: the lasting failing flag
 * first, then the one-shot read failure, then the write size limit. All failures are thrown as
 * SecureStorageError.
 */
#include "core/services/storage/in_memory_secure_token_storage.h"

#include <utility>

void InMemorySecureTokenStorage::throwIfFailing(const QString& operation,
                                                const QString& key) const {
    if (m_failing) {
        throw SecureStorageError(
            QStringLiteral("[SecureStorage] cannot %1 \"%2\": store unavailable")
                .arg(operation, key)
                .toStdString());
    }
}

QCoro::Task<std::optional<QString>> InMemorySecureTokenStorage::read(QString key) {
    throwIfFailing(QStringLiteral("read"), key);
    // std::exchange reads and clears the flag in one step, so exactly one read fails. A read
    // already refused by throwIfFailing does not use it up.
    if (std::exchange(m_failNextRead, false)) {
        throw SecureStorageError(QStringLiteral("[SecureStorage] cannot read \"%1\": store locked")
                                     .arg(key)
                                     .toStdString());
    }
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) {
        co_return std::nullopt;
    }
    co_return *it;
}

QCoro::Task<> InMemorySecureTokenStorage::write(QString key, QString value) {
    throwIfFailing(QStringLiteral("write"), key);
    // The limit counts UTF-8 bytes, so "éé" counts as 4. A limit of 0 disables the check.
    if (m_valueLimit > 0 && value.toUtf8().size() > m_valueLimit) {
        throw SecureStorageError(
            QStringLiteral("[SecureStorage] cannot write \"%1\": value too long")
                .arg(key)
                .toStdString());
    }
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> InMemorySecureTokenStorage::remove(QString key) {
    throwIfFailing(QStringLiteral("delete"), key);
    // Removing a missing key does nothing and does not throw.
    m_values.remove(key);
    co_return;
}
