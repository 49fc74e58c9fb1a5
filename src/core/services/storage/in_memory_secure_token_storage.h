#pragma once

#include "core/services/storage/secure_token_storage.h"

#include <QHash>
#include <QStringList>

// Secret store kept in memory, for tests.
class InMemorySecureTokenStorage final : public SecureTokenStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Test hook: while set, every operation throws SecureStorageError, as a broken store would.
    void setFailing(bool failing) { m_failing = failing; }
    // Test hook: the next read throws, as a keyring that is briefly locked would; later reads
    // work again.
    void failNextRead() { m_failNextRead = true; }
    // Test hook: writes of values longer than this many UTF-8 bytes throw, as the Windows
    // Credential Manager refuses credentials over 2,560 bytes. 0: no limit.
    void setValueLimit(qsizetype bytes) { m_valueLimit = bytes; }
    [[nodiscard]] QString value(const QString& key) const { return m_values.value(key); }
    [[nodiscard]] QStringList keys() const { return m_values.keys(); }
    [[nodiscard]] bool contains(const QString& key) const { return m_values.contains(key); }

private:
    void throwIfFailing(const QString& operation, const QString& key) const;

    QHash<QString, QString> m_values;
    bool m_failing = false;
    bool m_failNextRead = false;
    qsizetype m_valueLimit = 0;
};
