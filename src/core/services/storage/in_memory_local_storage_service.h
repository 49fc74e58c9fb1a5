#pragma once

#include "core/services/storage/local_storage_service.h"

#include <QHash>

// Key-value store that keeps its values in memory only: the stand-in for tests, and what the
// application runs on for one session when the persistent store cannot be opened.
class InMemoryLocalStorageService final : public LocalStorageService {
public:
    explicit InMemoryLocalStorageService(QHash<QString, QString> initial = {},
                                         bool persistent = true);

    [[nodiscard]] std::optional<QString> getString(const QString& key) const override;
    QCoro::Task<bool> setString(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    [[nodiscard]] QSet<QString> keys() const override;
    [[nodiscard]] bool isPersistent() const override { return m_persistent; }

    // Test hook: while set, writes and removals change nothing and report false, as a store
    // whose disk refuses writes would.
    void setFailWrites(bool fail) { m_failWrites = fail; }

private:
    QHash<QString, QString> m_values;
    bool m_persistent;
    bool m_failWrites = false;
};
