#pragma once

#include "core/services/storage/secure_token_storage.h"

#include <QHash>

// Secret store kept in memory, for tests.
class InMemorySecureTokenStorage final : public SecureTokenStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Test hook: while set, every operation throws SecureStorageError, as a broken store would.
    void setFailing(bool failing) { m_failing = failing; }
    [[nodiscard]] bool contains(const QString& key) const { return m_values.contains(key); }

private:
    void throwIfFailing(const QString& operation, const QString& key) const;

    QHash<QString, QString> m_values;
    bool m_failing = false;
};
